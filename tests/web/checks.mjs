// The web tests' checks: each prints a line; the summary ends the test with its status.
let passed = 0;
let failed = 0;

export function check(ok, what) {
  if (ok) {
    ++passed;
    console.log(`ok: ${what}`);
  } else {
    ++failed;
    console.log(`FAILED: ${what}`);
  }
  return ok;
}

export function anyFailed() {
  return failed > 0;
}

export function finish(name) {
  console.log(`${name}: ${passed} passed, ${failed} failed`);
  process.exit(failed > 0 ? 1 : 0);
}
