// The web site's server under clients that misbehave, run as a player would run it (its own
// process), with a small descriptor limit so that a leak shows at once: 500 downloads of the
// largest file abandoned part-way, clients that stop reading, clients that send their request
// a byte at a time. Afterwards its open descriptors are back where they started and a normal
// request is still answered.
//
// node tests/web/server_test.mjs SITE_DIR
import {spawn} from 'node:child_process';
import {readdirSync, readlinkSync, statSync} from 'node:fs';
import {get} from 'node:http';
import {connect} from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {anyFailed, check, finish} from './checks.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const serverScript = path.join(here, '..', '..', 'scripts', 'web-server.mjs');
const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: server_test.mjs SITE_DIR');
  process.exit(2);
}
// Below what 500 downloads at once would need: the server must turn some away, not fall over.
const kDescriptorLimit = 128;
const kIdleSeconds = 2;
const kHeaderSeconds = 2;


const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const largest = readdirSync(siteDir).map((name) => ({name, size: statSync(path.join(siteDir, name)).size}))
    .sort((a, b) => b.size - a.size)[0];

function startServer() {
  const child = spawn('bash', ['-c', `ulimit -n ${kDescriptorLimit} && exec "$@"`, 'bash',
    process.execPath, serverScript, siteDir, '127.0.0.1', '0',
    '--idle-seconds', String(kIdleSeconds), '--header-seconds', String(kHeaderSeconds)],
  {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', (chunk) => {
    log += chunk;
  });
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      const found = /http:\/\/127\.0\.0\.1:([0-9]+)\//.exec(String(chunk));
      if (found) {
        resolve({child, port: Number(found[1]), log: () => log});
      }
    });
    child.once('exit', (code) => reject(new Error(`the server ended (${code}): ${log}`)));
  });
}

// Descriptors the server holds open that are files or connections.
function openDescriptors(pid) {
  const dir = `/proc/${pid}/fd`;
  return readdirSync(dir).filter((fd) => {
    try {
      return /^(socket:|\/)/.test(readlinkSync(`${dir}/${fd}`));
    } catch {
      return false;  // closed while we looked
    }
  }).length;
}

function fetchWhole(port, name, headers = {}) {
  return new Promise((resolve) => {
    const request = get({host: '127.0.0.1', port, path: `/${name}`, agent: false, headers}, (response) => {
      let length = 0;
      response.on('data', (chunk) => {
        length += chunk.length;
      });
      response.on('end', () => resolve({status: response.statusCode, length, headers: response.headers}));
      response.on('error', () => resolve({status: 0, length}));
    });
    request.on('error', () => resolve({status: 0, length: 0}));
    request.setTimeout(10000, () => request.destroy());
  });
}

// A raw connection that sends `head`, then does what `then` says; resolves when it is closed.
function rawClient(port, head, then) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.on('error', () => {});
    socket.on('close', () => resolve());
    socket.on('connect', () => {
      socket.write(head);
      then(socket);
    });
  });
}

const download = (name) => `GET /${name} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`;

// Polls until the server's descriptors are down to `count`; resolves to the last count seen.
async function settle(pid, count, seconds) {
  let now = openDescriptors(pid);
  for (let waited = 0; now > count && waited < seconds * 1000; waited += 100) {
    await sleep(100);
    now = openDescriptors(pid);
  }
  return now;
}

const server = await startServer();
try {
  const pid = server.child.pid;
  const first = await fetchWhole(server.port, largest.name);
  check(first.status === 200 && first.length === largest.size,
      `the largest file (${largest.name}, ${largest.size} bytes) downloads whole (${first.length})`);
  const baseline = openDescriptors(pid);

  // What it serves, and how: the site's own files only, each with its type and caching.
  const hashed = readdirSync(siteDir).find((name) => /\.[0-9a-f]{12}\.bin$/.test(name));
  const cases = [
    ['', 200, 'text/html; charset=utf-8', 'no-cache'],
    ['sw.js', 200, 'text/javascript; charset=utf-8', 'no-cache'],
    ['manifest.webmanifest', 200, 'application/manifest+json', 'no-cache'],
    [hashed, 200, 'application/octet-stream', 'public, max-age=31536000, immutable'],
    ['favicon.ico', 200, 'image/x-icon', 'no-cache'],
    ['..%2f..%2fetc%2fpasswd', 404],
    ['%2e%2e/%2e%2e/etc/passwd', 404],
    ['no-such-file.bin', 404],
    ['index.html%00.png', 404],
  ];
  for (const [name, status, type, caching] of cases) {
    const got = await fetchWhole(server.port, name);
    check(got.status === status && (!type || (got.headers['content-type'] === type &&
        got.headers['cache-control'] === caching)),
        `/${name}: ${got.status} ${got.headers['content-type'] || ''} ${got.headers['cache-control'] || ''}`);
  }
  const packed = await fetchWhole(server.port, 'index.html', {'Accept-Encoding': 'gzip'});
  const again = await fetchWhole(server.port, 'index.html', {'Accept-Encoding': 'gzip', 'If-None-Match': packed.headers.etag});
  check(packed.headers['content-encoding'] === 'gzip' && again.status === 304,
      `the page goes gzip-compressed to a browser that takes it, and not again once it has it (${again.status})`);

  // Abandoned: 500 downloads, 100 at a time, each dropped after its first bytes (or at once).
  let peak = 0;
  for (let round = 0; round < 5; ++round) {
    await Promise.all(Array.from({length: 100}, (_, i) => rawClient(server.port, download(largest.name), (socket) => {
      if (i % 4 === 0) {
        socket.destroy();
      } else {
        socket.once('data', () => socket.destroy());
      }
    })));
    peak = Math.max(peak, openDescriptors(pid));
  }
  const afterAbandoned = await settle(pid, baseline, 5);
  check(server.child.exitCode === null, 'the server is still up after 500 abandoned downloads');
  check(afterAbandoned <= baseline,
      `its open descriptors are back where they started (${baseline} before, ${afterAbandoned} after, ${peak} at most)`);
  const normal = await fetchWhole(server.port, 'index.html');
  check(normal.status === 200 && normal.length > 0, `a normal request is answered afterwards (${normal.status})`);

  // Stalled and slow: downloads never read, and requests trickling in a byte at a time.
  const stalled = Array.from({length: 40}, () => rawClient(server.port, download(largest.name), (socket) => socket.pause()));
  const slow = Array.from({length: 40}, () => rawClient(server.port, 'GET /index.html HTTP/1.1\r\n', (socket) => {
    const drip = setInterval(() => socket.write('X'), 300);
    socket.on('close', () => clearInterval(drip));
  }));
  await sleep(500);
  const during = await fetchWhole(server.port, 'index.html');
  check(during.status === 200, `a normal request is answered while 80 clients hang on (${during.status})`);
  await Promise.race([Promise.all([...stalled, ...slow]), sleep((kIdleSeconds + 2 * kHeaderSeconds + 5) * 1000)]);
  const afterStalled = await settle(pid, baseline, 5);
  check(afterStalled <= baseline,
      `clients that stop reading or send too slowly are dropped, and their descriptors closed (${afterStalled} open, ${baseline} before)`);
  const last = await fetchWhole(server.port, largest.name);
  check(last.status === 200 && last.length === largest.size, 'the largest file still downloads whole');
} catch (error) {
  check(false, `the server test: ${error.message}`);
} finally {
  server.child.kill();
}
if (anyFailed() && server.log()) {
  console.log(`the server said:\n${server.log()}`);
}
finish('web server');
