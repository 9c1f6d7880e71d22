// The game's work per frame in headless Chromium while pipes are drawn on a 14x14 board, the
// page's CPU slowed four times (a modest phone): a baseline build's site and this one's, in one
// browser, one after the other in alternating order, several rounds. Each round opens the first
// Classic 14x14 level in a fresh browser context and drags every pipe, the last one short of its
// dot, a finger sample each frame, so a stroke is in progress through nearly every frame
// measured; each build's own first level, which covers the same 196 cells. Prints each
// round's p50 / p99 and, over all rounds, the p50 / p99 of each build and their ratio.
//
// node --experimental-websocket bench/web_frame_work.mjs BASE_SITE BASE_PACK_14 SITE PACK_14 [ROUNDS]
//   *_SITE       a web build's site folder (scripts/build-web)
//   *_PACK_14    `levelgen unpack` of that build's Classic 14x14 pack (the solutions)
//   ROUNDS       default 5
// Environment: DOTWEAVE_CHROMIUM (default chromium).
import {Browser} from '../tests/web/cdp.mjs';
import {firstLevel, openPhone} from '../tests/web/game.mjs';
import {serve} from '../scripts/web-server.mjs';

const [baseSite, basePack, site, pack, roundsArg] = process.argv.slice(2);
if (!baseSite || !basePack || !site || !pack) {
  console.error('usage: web_frame_work.mjs BASE_SITE BASE_PACK_14 SITE PACK_14 [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsArg || 5);
const kSlowdown = 4;
// Cells a finger sample moves along the path: about a finger's speed at 60 frames a second.
const kCellsPerSample = 0.5;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];
}

// The work of each frame while the level's pipes are drawn, in ms.
async function drawnFrames(browser, origin, level) {
  const game = await openPhone(browser, true);
  try {
    await game.page.send('Page.navigate', {url: `${origin}/index.html?seed=1&fixed`});
    await game.waitForScene('MainMenuScene');
    await game.openFirstLevel(14);
    const state = await game.state();
    if (!state.board || state.board.size !== 14) {
      throw new Error(`${origin}: no 14x14 board in play (${state.scene})`);
    }
    await game.frames(30);
    await game.page.send('Emulation.setCPUThrottlingRate', {rate: kSlowdown});
    const first = await game.page.evaluate('Module._dotweave_work_count()');
    // Every pipe, the last one short of its dot: the board ends full but for a cell, whatever
    // the level, and never cleared.
    for (const [k, cells] of level.paths.entries()) {
      const last = k === level.paths.length - 1;
      await game.swipe(level.size, last ? cells.slice(0, -1) : cells, kCellsPerSample, kCellsPerSample);
    }
    const work = await game.page.evaluate(`(() => {
      const work = [];
      for (let i = ${first}; i < Module._dotweave_work_count(); ++i) work.push(Module._dotweave_work_ms(i));
      return work;
    })()`);
    const after = await game.state();
    if (!after.board || after.board.finished || after.board.pipes.length < level.paths.length - 1) {
      throw new Error(`${origin}: the pipes were not drawn (${JSON.stringify(after.board && after.board.pipes.length)})`);
    }
    await game.page.send('Emulation.setCPUThrottlingRate', {rate: 1});
    return work;
  } finally {
    await game.page.close();
  }
}

const builds = [
  {name: 'base', site: baseSite, level: firstLevel(basePack), work: []},
  {name: 'this', site, level: firstLevel(pack), work: []},
];
const servers = [];
for (const build of builds) {
  const server = await serve(build.site, '127.0.0.1', 0);
  servers.push(server);
  build.origin = `http://127.0.0.1:${server.address().port}`;
}
const browser = await Browser.launch(process.env.DOTWEAVE_CHROMIUM || 'chromium');
const show = (ms) => ms.toFixed(2);
try {
  for (let round = 0; round < rounds; ++round) {
    const order = round % 2 === 0 ? builds : [...builds].reverse();
    const line = [];
    for (const build of order) {
      const work = await drawnFrames(browser, build.origin, build.level);
      build.work.push(...work);
      line.push(`${build.name} p50 ${show(percentile(work, 50))} p99 ${show(percentile(work, 99))} ms (${work.length} frames)`);
    }
    console.log(`round ${round + 1}: ${line.join('; ')}`);
  }
} finally {
  await browser.close();
  for (const server of servers) {
    server.close();
  }
}
const [base, now] = builds;
const p = (build, q) => percentile(build.work, q);
console.log(`14x14 frame work while drawing, CPU slowed ${kSlowdown}x, ${rounds} rounds:`);
for (const build of builds) {
  console.log(`  ${build.name}: p50 ${show(p(build, 50))} ms, p99 ${show(p(build, 99))} ms over ${build.work.length} frames`);
}
console.log(`  this / base: p50 ${(p(now, 50) / p(base, 50)).toFixed(2)}x, p99 ${(p(now, 99) / p(base, 99)).toFixed(2)}x (goal p99 <= 0.7x)`);
