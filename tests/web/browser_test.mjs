// The web build in headless Chromium, played with touches as a player would. First a phone on
// a slow mobile network opens the site for the first time: the page's own loading view shows,
// then the main menu, then a 14x14 level is made playable as fast as the taps go. Bundles a host
// cut short are refused without harm. Then, on a fast network: main menu, mode, grid, level; the
// level solved by dragging; the cleared overlay; the service worker takes the page over and the
// site can be installed; a reload that keeps the progress; a screenshot of each screen against
// its golden picture; a reload without any network that still plays a level; a new build that
// replaces the old one's cache at the next start. A taller phone and a tablet then walk to a
// cleared level. Prints the page's figures.
//
// node --experimental-websocket tests/web/browser_test.mjs SITE_DIR PLAIN_PACK_5 PLAIN_PACK_14
//   SITE_DIR        the web build's site folder
//   PLAIN_PACK_*    `levelgen unpack` of the Classic 5x5 and 14x14 packs (the solutions)
// Environment: DOTWEAVE_CHROMIUM (default chromium), DOTWEAVE_UPDATE_GOLDEN=1 rewrites the
// golden pictures, DOTWEAVE_WEB_OUT (a folder for the screenshots taken).
import {createHash} from 'node:crypto';
import {cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {gunzipSync, gzipSync} from 'node:zlib';

import {Browser} from './cdp.mjs';
import {anyFailed, check, finish} from './checks.mjs';
import {Game, firstLevel, kClassicRow, kFirstLevel, kGridRows, kPhone, kPlayButton, kSameShape, kViewports,
  openPhone, sleep} from './game.mjs';
import {decodePng, differingShare} from './png.mjs';
import {serve} from '../../scripts/web-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const goldenDir = path.join(here, 'golden');
const [siteDir, pack5File, pack14File] = process.argv.slice(2);
if (!siteDir || !pack5File || !pack14File) {
  console.error('usage: browser_test.mjs SITE_DIR PLAIN_PACK_5 PLAIN_PACK_14');
  process.exit(2);
}
const updateGolden = !!process.env.DOTWEAVE_UPDATE_GOLDEN;
const outDir = process.env.DOTWEAVE_WEB_OUT || '';

// A pixel differs when a channel is off by more than this; a screen passes when few do.
const kChannelTolerance = 40;
const kShareTolerance = 0.01;
// The network of the figures: the usual "slow 4G" profile, 150 ms round trip, 1.6 Mbit/s down.
const kSlowNetwork = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8};
const kNoNetwork = {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1};
const kFullNetwork = {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1};

const show = (value, digits = 0) => (value === undefined || value === null ? '-' : value.toFixed(digits));

// Runs `frames` more frames, holds the game there and compares the screen with its golden
// picture.
async function compareScreen(game, frames, name) {
  await game.frames(frames, true);
  const png = await game.page.screenshot(1 / game.viewport.scale);
  await game.resume();
  const folder = game.viewport.name;
  if (outDir) {
    mkdirSync(path.join(outDir, folder), {recursive: true});
    writeFileSync(path.join(outDir, folder, `${name}.png`), png);
  }
  const goldenFile = path.join(goldenDir, folder, `${name}.png`);
  name = folder ? `${folder}/${name}` : name;
  if (updateGolden) {
    mkdirSync(path.dirname(goldenFile), {recursive: true});
    writeFileSync(goldenFile, png);
    console.log(`golden picture written: ${path.relative(process.cwd(), goldenFile)}`);
    return;
  }
  if (!existsSync(goldenFile)) {
    check(false, `screen ${name}: no golden picture (run with DOTWEAVE_UPDATE_GOLDEN=1)`);
    return;
  }
  const share = differingShare(decodePng(png), decodePng(readFileSync(goldenFile)), kChannelTolerance);
  check(share <= kShareTolerance, `screen ${name} matches its golden picture (${(share * 100).toFixed(2)}% of pixels differ)`);
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];
}

// The site's list of its files, as the page has it inline.
function siteList(dir) {
  const page = readFileSync(path.join(dir, 'index.html'), 'utf8');
  return JSON.parse(/<script type="application\/json" id="site">(.*?)<\/script>/s.exec(page)[1]);
}

// The service worker's cache of a build of the site served at the host's root.
const cacheName = (build) => `dotweave:/:${build}`;

// The first 12 hex digits of the SHA-256 of a file's plain bytes, as file names carry them.
const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// The requests the server answered, while `log` is set (by path, query and all).
let serverLog = null;

// The sizes the site build gave: the whole site, and what must arrive before the game starts.
function siteSizes() {
  let whole = 0;
  for (const file of readdirSync(siteDir)) {
    whole += statSync(path.join(siteDir, file)).size;
  }
  const site = siteList(siteDir);
  return {whole, start: site.program.js.size + site.program.wasm.size + site.bundles[0].size};
}

async function expectScene(game, scene, what) {
  const state = await game.state();
  return check(state && state.scene === scene, `${what}: ${scene} is running (got ${state && state.scene})`);
}


// The loading view is on screen: the title's red, and the dark green of "Loading…" below the
// bar, where the page draws them.
function showsLoadingView(png) {
  const {width, height, rgba} = decodePng(png);
  let red = 0;
  let green = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = rgba.subarray((y * width + x) * 4, (y * width + x) * 4 + 3);
      if (y < height * 0.35 && r > 200 && g < 60 && b < 60) {
        ++red;
      } else if (y > height * 0.52 && y < height * 0.6 && r < 60 && g > 60 && g < 130 && b < 80) {
        ++green;
      }
    }
  }
  return {red, green, shown: red > 500 && green > 50};
}

// A first visit on a slow mobile network.
async function slowNetworkRun(browser, siteUrl) {
  // A phone's browser is running already: the figures are the site's, not the browser's start.
  const warm = await browser.newPage();
  await warm.send('Page.enable');
  const painted = warm.nextEvent('Page.loadEventFired');
  await warm.send('Page.navigate', {url: 'data:text/html,<p style="font: 40px sans-serif">warm</p>'});
  await painted;
  await sleep(300);
  await warm.close();

  const game = await openPhone(browser, true);
  const page = game.page;
  const figures = {};
  try {
    await page.send('Network.emulateNetworkConditions', kSlowNetwork);
    await page.send('Page.navigate', {url: siteUrl});
    // The screenshot once the page has drawn (on a slow machine that may be after 1 s: the figure
    // says when), long before the game is in.
    figures.loadingViewMs = await game.until(`location.href.startsWith('http') &&
        (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime`, 'the first paint');
    const shot = await page.screenshot(1 / kPhone.scale);
    if (outDir) {
      mkdirSync(outDir, {recursive: true});
      writeFileSync(path.join(outDir, '00-loading-slow-network.png'), shot);
    }
    const seen = showsLoadingView(shot);
    check(seen.shown, `on a slow network the page's loading view is on screen first (title ${seen.red}, text ${seen.green} pixels)`);
    figures.menuMs = await game.waitForScene('MainMenuScene', 60000);
    figures.bytesBeforeMenu = page.wireBytes();
    // The background bundles come one after the other, but one whose picture the game wants
    // comes at once: the last of them, the Halloween theme, arrives before the tune before it.
    const size = await page.evaluate(`Module.dotweaveExpectedFile('/generated/Halloween/8.png')`);
    figures.playableMs = await game.openFirstLevel(14);
    const state = await game.state();
    check(state.scene === 'GamePlayScene' && state.board && state.board.size === 14,
        'on the slow network a 14x14 level comes into play');
    await game.until(`navigator.serviceWorker.controller !== null`, 'the service worker', 60);
    figures.wholeVisitBytes = page.wireBytes();
    const halloween = page.request(/\/Halloween\.[0-9a-f]+\.bin$/);
    const music = page.request(/\/music\.[0-9a-f]+\.bin$/);
    check(size === 100 * 65536 + 100 && halloween && music && halloween.finished < music.finished,
        `a picture wanted before its bundle's turn brings the bundle at once (size ${size >> 16}x${size & 0xffff}; ` +
        `Halloween in ${show(halloween && 1000 * (halloween.finished - halloween.sent))} ms after it was asked, ` +
        `before the tune, due before it, ${show(music && 1000 * (music.finished - halloween.finished))} ms later)`);
  } catch (error) {
    check(false, `the first visit on a slow network: ${error.message}`);
    console.log('the page said:\n  ' + page.console.slice(-20).join('\n  '));
  }
  await page.close();  // its game would take the processor from the next
  return figures;
}

// Files a host cut short: a background bundle is refused whole (its pictures stay empty, the
// game goes on); without its first bundle the game does not start, and the page says so.
async function damagedBundles(browser, origin, liveDir) {
  const site = siteList(liveDir);
  const kept = new Map();
  const cut = (file) => {
    const bytes = readFileSync(path.join(liveDir, file));
    kept.set(file, bytes);
    writeFileSync(path.join(liveDir, file), bytes.subarray(0, bytes.length >> 1));
  };
  try {
    cut(site.bundles.find((bundle) => bundle.name === 'Noel').file);
    let game = await openPhone(browser, true);
    await game.page.send('Page.navigate', {url: `${origin}/`});
    await game.waitForScene('MainMenuScene');
    await game.page.evaluate(`Module.dotweaveExpectedFile('/generated/Noel/3.png')`);
    const end = Date.now() + 10000;
    while (!game.page.console.some((line) => /Noel did not arrive/.test(line)) && Date.now() < end) {
      await sleep(100);
    }
    await game.frames(10);
    const state = await game.state();
    check(game.page.console.some((line) => /Noel did not arrive/.test(line)) && state.scene === 'MainMenuScene',
        'a bundle the host cut short is refused, and the game goes on');
    await game.page.close();

    // A first visit cut off half way: the page says what it waits for, and once the file
    // comes whole the game starts, on the same page.
    cut(site.bundles[0].file);
    game = await openPhone(browser, true);
    await game.page.send('Page.navigate', {url: `${origin}/`});
    const said = await game.until(`(document.querySelector('#loading p') || {}).textContent !== 'Loading…' &&
        document.querySelector('#loading p').textContent`, 'a message');
    check(/Waiting for the network: the first screens/.test(said) && !game.page.console.some((line) => /^exception/.test(line)),
        `without its first bundle the page says what it waits for and nothing breaks ("${said}")`);
    writeFileSync(path.join(liveDir, site.bundles[0].file), kept.get(site.bundles[0].file));
    await game.page.evaluate(`window.dispatchEvent(new Event('online'))`);
    await game.waitForScene('MainMenuScene', 40000);
    check(true, 'once its first bundle comes whole, the cut-off first visit starts the game');
    await game.page.close();
  } catch (error) {
    check(false, `damaged bundles: ${error.message}`);
  } finally {
    for (const [file, bytes] of kept) {
      writeFileSync(path.join(liveDir, file), bytes);
    }
  }
}

// The site unpacked at the host's root beside another page: with the worker in charge, that
// page and a missing one are the host's, not the game.
async function otherPagesLoadThemselves(browser, liveDir, url) {
  writeFileSync(path.join(liveDir, 'other.html'), '<!doctype html><title>Other page</title><p>another page');
  const tab = await openPhone(browser, false);
  try {
    const origin = new URL(url).origin;
    for (const [address, expected] of [['/other.html', 'Other page'], ['/missing.html', '']]) {
      const loaded = tab.page.nextEvent('Page.loadEventFired');
      await tab.page.send('Page.navigate', {url: origin + address});
      await loaded;
      const title = await tab.page.evaluate('document.title');
      check(title === expected,
          `${address} at the site's root loads as the host serves it, not the game ("${title}")`);
    }
  } catch (error) {
    check(false, `the other pages of the site: ${error.message}`);
  } finally {
    await tab.page.close();
    rmSync(path.join(liveDir, 'other.html'), {force: true});
  }
}

// The kept program and first bundle damaged on the disk: the next load heals both.
async function damagedCacheHeals(game, liveDir, build) {
  const site = siteList(liveDir);
  const damaged = [site.program.wasm.file, site.bundles[0].file];
  await game.page.evaluate(`caches.open(${JSON.stringify(cacheName(build))}).then(async (cache) => {
    for (const file of ${JSON.stringify(damaged)}) {
      const bytes = new Uint8Array(await (await cache.match(file)).arrayBuffer());
      bytes[bytes.length >> 1] ^= 0x55;
      await cache.put(file, new Response(bytes));
    }
    return true;
  })`);
  const loaded = game.page.nextEvent('Page.loadEventFired');
  await game.page.send('Page.reload');
  await loaded;
  await game.waitForScene('MainMenuScene');
  const sizes = await game.page.evaluate(`caches.open(${JSON.stringify(cacheName(build))}).then((cache) =>
    Promise.all(${JSON.stringify(damaged)}.map(async (file) =>
      new Uint8Array(await (await cache.match(file)).arrayBuffer()))))
    .then((all) => all.map((bytes) => Array.from(bytes.subarray((bytes.length >> 1) - 2, (bytes.length >> 1) + 2))))`);
  const whole = damaged.map((file) => {
    const bytes = readFileSync(path.join(liveDir, file));
    return Array.from(bytes.subarray((bytes.length >> 1) - 2, (bytes.length >> 1) + 2));
  });
  check(JSON.stringify(sizes) === JSON.stringify(whole),
      'a damaged kept program and first bundle: the next load starts the game and the cache holds whole copies');
}

// Two tabs of one browser: the second says the game is open in another tab and saves nothing;
// the first's clear is what every later tab sees. Taking over stops the first's saves.
async function twoTabs(browser, url) {
  const context = await browser.newContext();
  const open = async () => {
    const page = await browser.newPage(context);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Network.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {width: kPhone.width, height: kPhone.height,
      deviceScaleFactor: kPhone.scale, mobile: true});
    await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    const tab = new Game(page, kPhone);
    await page.send('Page.navigate', {url});
    return tab;
  };
  const tabs = [];
  try {
    const first = await open();
    tabs.push(first);
    await first.waitForScene('MainMenuScene');
    const second = await open();
    tabs.push(second);
    const said = await second.until(`document.querySelector('#loading .take-over') &&
        document.querySelector('#loading p').textContent`, 'the other-tab notice');
    check(said === 'DotWeave is open in another tab' && !(await second.page.evaluate('!!window.Module.calledRun')),
        `a second tab says the game is open in another tab and runs nothing ("${said}")`);

    // A tab in the background draws no frames: each is brought to the front to be played.
    await first.page.send('Page.bringToFront');
    await first.openFirstLevel(5);
    await first.solve(firstLevel(pack5File));
    await first.frames(60);
    await first.until('Module.dotweaveSyncsDone > 0 && !Module.dotweaveSyncBusy && !Module.dotweaveSyncAgain',
        'the first tab\'s save', 20);

    await second.page.send('Page.bringToFront');
    const loaded = second.page.nextEvent('Page.loadEventFired');
    await second.page.evaluate(`document.querySelector('#loading .take-over').click()`);
    await loaded;
    await second.waitForScene('MainMenuScene');
    await first.until('Module.dotweaveOwnsSaves === false', 'the first tab letting go', 10);
    await first.page.send('Page.bringToFront');
    await first.until(`!document.getElementById('notice').hidden`, 'the first tab\'s notice', 10);
    await second.page.send('Page.bringToFront');
    const firstSays = await first.page.evaluate(`document.getElementById('notice').textContent`);
    check(/open in another tab/.test(firstSays) && await first.page.evaluate('Module.dotweaveStorageState()') === 2,
        `taking over stops the first tab's saves, and it says so ("${firstSays}")`);
    await second.tap(kPlayButton);
    await second.frames(30);
    await second.tap(kClassicRow);
    await second.frames(30);
    const counts = (await second.state()).nodes.filter((node) => node.kind === 'Label' && /^[0-9]+\/[0-9]+$/.test(node.text || ''));
    check(counts.length > 0 && counts[0].text.startsWith('1/'),
        `the tab that took over sees the first tab's clear (${counts[0] && counts[0].text})`);
  } catch (error) {
    check(false, `two tabs: ${error.message}`);
    for (const tab of tabs) {
      console.log('a tab said:\n  ' + tab.page.console.slice(-15).join('\n  '));
    }
  } finally {
    for (const tab of tabs) {
      await tab.page.close().catch(() => {});
    }
  }
}

// Storage full: a clear that cannot be saved is kept trying; the menu says progress is not
// being saved; once there is room again the clear is saved and survives a reload. (Headless
// Chromium's quota override limits its caches but lets small IndexedDB writes through, so
// IndexedDB is made to refuse every write as a full store does.)
async function fullStorage(browser, url) {
  const game = await openPhone(browser, true);
  const page = game.page;
  try {
    await page.send('Page.navigate', {url});
    await game.waitForScene('MainMenuScene');
    await game.until('!Module.dotweaveSyncBusy && !Module.dotweaveSyncAgain', 'the first saves', 20);
    await page.evaluate(`(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.storageFull) {
          throw new DOMException('Quota exceeded.', 'QuotaExceededError');
        }
        return put.apply(this, args);
      };
      window.storageFull = true;
      return true;
    })()`);
    // The sound switch on the menu is a write: it cannot be saved, and the menu says so.
    await game.tap([708, 60]);
    await game.until('Module.dotweaveSaveFailing', 'a failed save', 20);
    await game.frames(45);
    const notice = (await game.state()).nodes.find((node) => node.kind === 'Label' && /not being saved/.test(node.text || ''));
    check(!!notice, `with the storage full the main menu says progress is not being saved (${notice && notice.text})`);
    await game.openFirstLevel(5);
    await game.solve(firstLevel(pack5File));
    await game.frames(60);
    check(await game.page.evaluate('Module.dotweaveSaveFailing'), 'the clear cannot be saved either, and is tried again');
    await page.evaluate('window.storageFull = false');
    await game.until('!Module.dotweaveSaveFailing && !Module.dotweaveSyncBusy', 'a save once there is room', 60);
    const loaded = page.nextEvent('Page.loadEventFired');
    await page.send('Page.reload');
    await loaded;
    await game.waitForScene('MainMenuScene');
    await game.tap(kPlayButton);
    await game.frames(30);
    await game.tap(kClassicRow);
    await game.frames(30);
    const counts = (await game.state()).nodes.filter((node) => node.kind === 'Label' && /^[0-9]+\/[0-9]+$/.test(node.text || ''));
    check(counts.length > 0 && counts[0].text.startsWith('1/'),
        `once there is room the clear is saved, and a reload still has it (${counts[0] && counts[0].text})`);
  } catch (error) {
    check(false, `full storage: ${error.message}`);
    console.log('the page said:\n  ' + page.console.slice(-20).join('\n  '));
  } finally {
    await page.close();
  }
}

// The network lost 0.4 s after the main menu, while the background files still come: the
// level's screen says it waits for the network, and fills in once the network is back.
async function networkComesAndGoes(browser, url) {
  const game = await openPhone(browser, true);
  const page = game.page;
  try {
    await page.send('Network.emulateNetworkConditions', kSlowNetwork);
    await page.send('Page.navigate', {url});
    await game.waitForScene('MainMenuScene', 60000);
    await sleep(400);
    await page.send('Network.emulateNetworkConditions', kNoNetwork);
    const steps = [[kPlayButton, 'ModeSelectScene'], [kClassicRow, 'StageSelectScene'],
      [kGridRows[5], 'LevelSelectScene'], [kFirstLevel, 'GamePlayScene']];
    for (const [point, scene] of steps) {
      await game.frames(2);
      await game.tap(point);
      await game.waitForScene(scene);
    }
    const waiting = await game.page.evaluate('Module._dotweave_pictures_waiting()');
    const said = await game.until(`!document.getElementById('notice').hidden &&
        document.getElementById('notice').textContent`, 'the waiting notice', 20);
    check(waiting > 0 && /Waiting for the network/.test(said),
        `offline, the level's screen says it waits for the network (${waiting} pictures missing: "${said}")`);
    await page.send('Network.emulateNetworkConditions', kFullNetwork);
    await game.until('Module._dotweave_pictures_waiting() === 0', 'the missing pictures', 60);
    await game.until(`document.getElementById('notice').hidden`, 'the notice going', 10);
    await game.until(`navigator.serviceWorker.getRegistration().then((r) => !!r)`, 'the worker registered', 60);
    check(true, 'once the network is back the level fills in, nothing stays missing, and the worker is registered');
  } catch (error) {
    check(false, `a network that comes and goes: ${error.message}`);
    console.log('the page said:\n  ' + page.console.slice(-20).join('\n  '));
  } finally {
    await page.close();
  }
}

// The walk through the game on a fast network, then (on the first phone) offline, then a new
// build. The other screens walk to a cleared level in a tab of their own.
async function run(browser, url, liveDir, viewport) {
  let game = await openPhone(browser, !viewport.full, viewport);
  const at = viewport.name ? ` (${viewport.name})` : '';
  const page = game.page;
  const figures = {};
  try {
    await page.send('Page.navigate', {url});
    figures.firstFrameMs = await game.waitForScene('MainMenuScene');
    await game.frames(30);
    const fit = await page.evaluate(`(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return {css: [box.width, box.height], pixels: [canvas.width, canvas.height],
              view: [innerWidth, innerHeight], ratio: devicePixelRatio};
    })()`);
    check(fit.css[0] === fit.view[0] && fit.css[1] === fit.view[1] &&
          fit.pixels[0] === Math.round(fit.view[0] * fit.ratio) &&
          fit.pixels[1] === Math.round(fit.view[1] * fit.ratio),
          `the canvas fills the screen in device pixels (${fit.pixels.join('x')} for ${fit.view.join('x')} at ${fit.ratio}x)`);
    // The frame: 768 units wide; as tall as the screen's shape asks, never less than the design.
    const frame = await game.frame();
    const tall = 768 * viewport.height / viewport.width;
    const expectedHeight = tall > 1366 * (1 + kSameShape) ? tall : 1366;
    check(frame[0] === 768 && Math.abs(frame[1] - expectedHeight) < 0.01,
          `the main menu is laid out in a ${frame.join(' x ')} frame${at}`);
    await compareScreen(game, 1, '01-main-menu');
    const audioState = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';

    await game.tap(kPlayButton);
    await game.frames(30);
    const audioAfter = await page.evaluate(audioState);
    // (Headless Chromium lets a page start sound before any touch, so only the after is seen.)
    check(audioAfter === 'running', `sound runs after the first touch (${audioAfter})${at}`);
    await expectScene(game, 'ModeSelectScene', `play tapped${at}`);
    await compareScreen(game, 1, '02-mode-select');
    if (viewport.full) {
      // The back key reaches the game: back to the main menu. There a page cannot close
      // itself, so the key leaves the game running.
      await game.backKey();
      await game.frames(10);
      await expectScene(game, 'MainMenuScene', 'back key on mode selection');
      await game.backKey();
      check(await game.runsOn(30), 'the back key on the main menu leaves the game running');
      await expectScene(game, 'MainMenuScene', 'back key on the main menu');
      await game.tap(kPlayButton);
      await game.frames(30);
    }

    await game.tap(kClassicRow);
    await game.frames(30);
    await expectScene(game, 'StageSelectScene', `Classic tapped${at}`);
    await compareScreen(game, 1, '03-stage-select');

    await game.tap(kGridRows[5]);
    await game.frames(30);
    await expectScene(game, 'LevelSelectScene', `5x5 tapped${at}`);
    await compareScreen(game, 1, '04-level-select');

    await game.tap(kFirstLevel);
    await game.frames(40);
    let state = await game.state();
    check(state.scene === 'GamePlayScene' && state.board && state.board.size === 5,
          `level 1 tapped: a 5x5 board is in play${at}`);
    await compareScreen(game, 1, '05-play');

    const level5 = firstLevel(pack5File);
    await game.solve(level5);
    await game.frames(60);
    state = await game.state();
    check(state.board && state.board.finished, `the level is solved by dragging${at}`);
    // A touch reaches the game once: no mouse event made from it counts a second move.
    check(state.board && state.board.moves === level5.paths.length,
          `one move per dragged pipe (${state.board && state.board.moves} for ${level5.paths.length})`);
    check(state.board && state.board.pipes.length === level5.paths.length &&
          state.board.pipes.every((pipe) => pipe.cells.length >= 2), 'each pair is joined once');
    check(state.nodes.some((node) => node.kind === 'GameFinishLayer' && node.visible),
          `the level-cleared overlay shows${at}`);
    await compareScreen(game, 1, '06-level-cleared');
    if (!viewport.full) {
      await page.close();
      return figures;
    }
    await game.saved();
    const settingsBefore = (await game.state()).settings;

    // Once every file is in, the service worker takes the page over with all of them kept, and
    // the browser has nothing against installing the site.
    const build = await game.build();
    await game.until(`navigator.serviceWorker.controller !== null`, 'the service worker', 60);
    const kept = await page.evaluate(`caches.keys().then(async (names) => ({names, files:
        names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0}))`);
    const siteFiles = readdirSync(liveDir).length - 1;  // all but the worker itself
    check(kept.names.length === 1 && kept.names[0] === cacheName(build) && kept.files === siteFiles,
        `the service worker controls the page, with the build's ${siteFiles} files in its cache (${JSON.stringify(kept)})`);
    const {installabilityErrors} = await page.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
        `the site can be installed (installability errors: ${JSON.stringify(installabilityErrors)})`);
    await otherPagesLoadThemselves(browser, liveDir, url);
    await damagedCacheHeals(game, liveDir, build);

    // A closed tab: the page loads afresh (from the service worker) and must find the progress
    // in IndexedDB.
    const loaded = page.nextEvent('Page.loadEventFired');
    await page.send('Page.reload');
    await loaded;
    figures.reloadFrameMs = await game.waitForScene('MainMenuScene');
    const settingsAfter = (await game.state()).settings;
    check(Object.keys(settingsBefore).length > 0 &&
          Object.entries(settingsBefore).every(([key, value]) => settingsAfter[key] === value),
          `after a reload the settings are as they were (${JSON.stringify(settingsAfter)})`);
    await game.frames(10);
    // The rate star opens the store page in a new tab that cannot reach back into the game.
    await page.evaluate('window.opened = []; window.open = (...args) => { window.opened.push(args); return null; }; true');
    await game.tap([608, 60]);
    await game.frames(10);
    const opened = await page.evaluate('window.opened');
    check(opened.length === 1 && /^https:\/\/play\.google\.com\//.test(opened[0][0]) &&
          opened[0][1] === '_blank' && opened[0][2] === 'noopener',
          `the rate star opens the store page in a new tab (${JSON.stringify(opened)})`);
    await game.click(kPlayButton);
    await game.frames(30);
    await expectScene(game, 'ModeSelectScene', 'play clicked with the mouse');
    await game.tap(kClassicRow);
    await game.frames(30);
    state = await game.state();
    const counts = state.nodes.filter((node) => node.kind === 'Label' && /^[0-9]+\/[0-9]+$/.test(node.text || ''));
    check(counts.length > 0 && counts[0].text.startsWith('1/'),
          `after a reload the 5x5 grid counts the cleared level (${counts[0] && counts[0].text})`);
    await compareScreen(game, 1, '07-stage-select-after-reload');

    // The figures: a 14x14 board in play.
    await game.tap(kGridRows[14]);
    await game.frames(30);
    await game.tap(kFirstLevel);
    await game.frames(40);
    state = await game.state();
    check(state.board && state.board.size === 14, 'a 14x14 board is in play');
    const level14 = firstLevel(pack14File);
    // Draw half the pipes, so the frames carry a board being played.
    for (const cells of level14.paths.slice(0, Math.ceil(level14.paths.length / 2))) {
      await game.drag(level14.size, cells);
    }
    const timing = await page.evaluate(`new Promise((resolve) => {
      const first = Module._dotweave_work_count();
      const stamps = [];
      const tick = (now) => {
        stamps.push(now);
        if (stamps.length < 301) {
          requestAnimationFrame(tick);
          return;
        }
        const last = Module._dotweave_work_count();
        const work = [];
        for (let i = first; i < last; ++i) work.push(Module._dotweave_work_ms(i));
        const intervals = stamps.slice(1).map((t, i) => t - stamps[i]);
        resolve({work, intervals});
      };
      requestAnimationFrame(tick);
    })`);
    const work = timing.work.sort((a, b) => a - b);
    const intervals = timing.intervals.sort((a, b) => a - b);
    figures.workP50 = percentile(work, 50);
    figures.workP99 = percentile(work, 99);
    figures.intervalP50 = percentile(intervals, 50);
    figures.intervalP99 = percentile(intervals, 99);
    figures.frames = work.length;
    state = await game.state();
    check(state.board && state.board.size === 14 && !state.board.finished,
          'the 14x14 board is still in play after the timed frames');

    // Quick swipes on a fresh 14x14 board, pair after pair in the solution's order: two cells a
    // frame through every corner, each first sample short of two cells by a finger's chance.
    const fresh = page.nextEvent('Page.loadEventFired');
    await page.send('Page.reload');
    await fresh;
    await game.waitForScene('MainMenuScene');
    await game.openFirstLevel(14);
    const firstSamples = [0.3, 0.7, 1.3, 1.7];
    for (const [k, cells] of level14.paths.entries()) {
      await game.swipe(level14.size, cells, 2, firstSamples[k % firstSamples.length]);
    }
    await game.frames(30);
    state = await game.state();
    check(state.board && state.board.size === 14 && state.board.finished,
          'quick swipes at 2 cells a frame through every corner clear the 14x14 board');

    // No network at all: the game still starts and a level can be played.
    await page.send('Network.emulateNetworkConditions', kNoNetwork);
    const offline = page.nextEvent('Page.loadEventFired');
    await page.send('Page.reload');
    await offline;
    await game.waitForScene('MainMenuScene');
    await game.openFirstLevel(5);
    await game.solve(level5);
    await game.frames(60);
    state = await game.state();
    check(state.board && state.board.size === 5 && state.board.finished,
        'without a network the page reloads to the main menu and a level is played through');
    await page.send('Network.emulateNetworkConditions', kFullNetwork);

    game = await newBuildReplacesTheOld(browser, game, liveDir, build, url);
  } catch (error) {
    check(false, `the walk through the game${at}: ${error.message}`);
  }
  if (anyFailed()) {
    console.log('the page said:\n  ' + game.page.console.slice(process.env.DOTWEAVE_WEB_LOG ? 0 : -40).join('\n  '));
  }
  return figures;
}

// A new build on the server: the open page goes on with its own; the new one's worker fills
// its cache beside; when the game is closed and started again the new build runs, and the old
// cache is gone. Resolves to the new start's tab.
async function newBuildReplacesTheOld(browser, game, liveDir, build, url) {
  const next = createHash('sha256').update(`${build} next`).digest('hex').slice(0, 12);
  // The new build changes one bundle (one byte of its last picture): a file of a new name.
  const noel = siteList(liveDir).bundles.find((bundle) => bundle.name === 'Noel');
  const plain = gunzipSync(readFileSync(path.join(liveDir, noel.file)));
  plain[plain.length - 1] ^= 1;
  const noelHash = hashOf(plain);
  const noelFile = `Noel.${noelHash}.bin`;
  writeFileSync(path.join(liveDir, noelFile), gzipSync(plain));
  const page = readFileSync(path.join(liveDir, 'index.html'), 'utf8').split(noel.file).join(noelFile).split(build).join(next);
  writeFileSync(path.join(liveDir, 'index.html'), page);
  const worker = readFileSync(path.join(liveDir, 'sw.js'), 'utf8');
  const files = JSON.parse(/const kFiles = (\{.*?\});/.exec(worker)[1]);
  delete files[noel.file];
  files[noelFile] = noelHash;
  files['index.html'] = hashOf(Buffer.from(page));
  writeFileSync(path.join(liveDir, 'sw.js'), worker.replace(/const kFiles = \{.*?\};/, `const kFiles = ${JSON.stringify(files)};`).split(build).join(next));
  serverLog = [];
  await game.page.evaluate(`navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)`);
  await game.until(`navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)`, 'the new build\'s worker');
  const fetchedFiles = serverLog.map((address) => address.replace(/^\//, '').replace(/\?.*$/, ''));
  serverLog = null;
  check(fetchedFiles.every((file) => ['sw.js', 'index.html', noelFile].includes(file)) && fetchedFiles.includes(noelFile),
      `an update that changes one file fetches only the new names (${JSON.stringify(fetchedFiles)})`);
  check(await game.build() === build, 'while the new build is being kept, the open page goes on with its own');
  await game.page.close();
  const started = await openPhone(browser, false);
  await started.page.send('Page.navigate', {url});
  // The new worker takes over and the old build's cache goes in their own time: on a busy
  // machine that may come after a first screen, and the page then loads again.
  let names = [];
  let now = null;
  for (const end = Date.now() + 30000; Date.now() < end; await sleep(200)) {
    try {
      await started.waitForScene('MainMenuScene');
      names = await started.page.evaluate('caches.keys()');
      now = await started.build();
      if (now === next && names.length === 1) {
        break;
      }
    } catch {
      // the page is loading again
    }
  }
  check(now === next && names.length === 1 && names[0] === cacheName(next),
      `at the next start the new build runs (${now}), and its cache alone is left (${JSON.stringify(names)})`);
  return started;
}

// The server serves a copy of the site, which the test changes into a new build.
const liveDir = mkdtempSync(path.join(tmpdir(), 'dotweave-site-'));
cpSync(siteDir, liveDir, {recursive: true});
const server = await serve(liveDir, '127.0.0.1', 0);
server.on('request', (request) => {
  if (serverLog) {
    serverLog.push(request.url);
  }
});
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await Browser.launch(process.env.DOTWEAVE_CHROMIUM || 'chromium');
let slow = {};
let figures = {};
try {
  slow = await slowNetworkRun(browser, `${origin}/`);
  await damagedBundles(browser, origin, liveDir);
  await twoTabs(browser, `${origin}/index.html?seed=1&fixed`);
  await fullStorage(browser, `${origin}/index.html?seed=1&fixed`);
  await networkComesAndGoes(browser, `${origin}/`);
  for (const viewport of kViewports) {
    const seen = await run(browser, `${origin}/index.html?seed=1&fixed`, liveDir, viewport);
    if (viewport.full) {
      figures = seen;
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(liveDir, {recursive: true, force: true});
}

const sizes = siteSizes();
const megabytes = (bytes) => bytes === undefined ? '-' : (bytes / 1e6).toFixed(2);
console.log('figures (headless Chromium, SwiftShader WebGL):');
console.log(`  slow 4G (150 ms, 1.6 Mbit/s), first visit: loading view drawn at ${show(slow.loadingViewMs)} ms (goal < 1000 ms), main menu at ${show(slow.menuMs)} ms (goal < 8000 ms), a 14x14 level playable at ${show(slow.playableMs)} ms (goal < 12000 ms)`);
console.log(`  slow 4G: ${megabytes(slow.bytesBeforeMenu)} MB received before the main menu (goal < 1 MB), ${megabytes(slow.wholeVisitBytes)} MB for the whole visit`);
console.log(`  page load to the first main-menu frame, localhost: ${show(figures.firstFrameMs)} ms first visit (goal < 600 ms), ${show(figures.reloadFrameMs)} ms from the service worker`);
console.log(`  14x14 play screen, the game's work per frame over ${figures.frames ?? 0} frames: p50 ${show(figures.workP50, 2)} ms, p99 ${show(figures.workP99, 2)} ms (goal p99 < 16 ms)`);
console.log(`  14x14 play screen, animation-frame interval: p50 ${show(figures.intervalP50, 2)} ms, p99 ${show(figures.intervalP99, 2)} ms`);
console.log(`  site: ${megabytes(sizes.whole)} MB whole (goal < 2.5 MB), ${megabytes(sizes.start)} MB before the game starts (program and first bundle, compressed)`);
finish('web');
