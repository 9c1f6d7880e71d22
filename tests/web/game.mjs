// The game in a headless Chromium tab, driven as a player would: the screens' places, touches at
// design coordinates, waits on the game's own frame count. Shared by the browser test and the
// browser benches.
import {readFileSync} from 'node:fs';

// The screens the game is played on: a phone in the design frame's proportions (the full walk,
// the slow network, the service worker and the figures), a taller phone at three device pixels
// per CSS pixel and a tablet (the walk to a cleared level). Screenshots are compared at one
// pixel per CSS pixel; the golden pictures of the first lie in golden/, of the others in
// golden/<name>/.
export const kViewports = [
  {name: '', width: 390, height: 694, scale: 2, full: true},
  {name: '390x844', width: 390, height: 844, scale: 3, full: false},
  {name: '820x1180', width: 820, height: 1180, scale: 2, full: false},
];
export const kPhone = kViewports[0];
// Shapes this close show the frame edge to edge, each axis on its own (engine/frame_fit.h).
export const kSameShape = 0.01;

// Where the menus put what the test taps, in design coordinates of the running frame `f`
// (level selection keeps the 768 x 1366 frame on every shape).
export const kPlayButton = (f) => [384, f[1] / 2];
export const kClassicRow = (f) => [384, f[1] - 226];
export const kGridRows = {5: (f) => [384, f[1] - 206], 14: (f) => [384, f[1] - 1100]};
export const kFirstLevel = [76.8, 1121];

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A design point (origin lower-left, y up) of `frame` in the page's CSS pixels: the frame
// shown whole at one scale, centred, as the game places it.
export function toPage([x, y], frame, viewport) {
  const tallness = (viewport.height / viewport.width) / (frame[1] / frame[0]);
  if (Math.abs(tallness - 1) <= kSameShape) {
    return [x * viewport.width / frame[0], (frame[1] - y) * viewport.height / frame[1]];
  }
  const scale = Math.min(viewport.width / frame[0], viewport.height / frame[1]);
  const left = (viewport.width - frame[0] * scale) / 2;
  const top = (viewport.height - frame[1] * scale) / 2;
  return [left + x * scale, top + (frame[1] - y) * scale];
}

// The centre of cell (row * n + column) on an n x n board, in design coordinates; the board is
// 0.99 of the frame's width, centred on the frame.
export function cellCentre(n, cell, frame) {
  const step = frame[0] * 0.99 / n;
  const row = Math.floor(cell / n);
  const column = cell % n;
  return [frame[0] / 2 + ((n - 1) / 2 - row) * step,
          frame[1] / 2 + ((n - 1) / 2 - column) * step];
}

// The solution paths of the first level of a plain pack.
export function firstLevel(file) {
  const line = readFileSync(file, 'utf8').split('\n')[0];
  const [header, ...paths] = line.split(';');
  return {size: Number(header.split(',')[0]), paths: paths.map((p) => p.split(',').map(Number))};
}

export class Game {
  constructor(page, viewport) {
    this.page = page;
    this.viewport = viewport;
  }

  // The running screen's frame, in design units.
  async frame() {
    const state = await this.state();
    return state && state.frameSize ? state.frameSize : [768, 1366];
  }

  // A design point, or one made from the running frame's size, in the page's CSS pixels.
  async pagePoint(point) {
    const frame = await this.frame();
    return toPage(typeof point === 'function' ? point(frame) : point, frame, this.viewport);
  }

  state() {
    return this.page.evaluate('Module._dotweave_state_json ? JSON.parse(UTF8ToString(Module._dotweave_state_json())) : null');
  }

  // Resolves after the game has run `count` more frames; with `hold` the game then stops
  // until resume(), so a screenshot shows exactly that frame.
  frames(count, hold = false) {
    return this.page.evaluate(`new Promise((resolve) => {
      const target = Module._dotweave_frame_count() + ${count};
      const poll = () => {
        if (Module._dotweave_frame_count() < target) {
          requestAnimationFrame(poll);
          return;
        }
        if (${hold}) {
          Module.pauseMainLoop();
        }
        resolve(true);
      };
      poll();
    })`);
  }

  resume() {
    return this.page.evaluate('Module.resumeMainLoop()');
  }

  // Whether the game runs `count` more frames within `timeoutMs` (false once its loop stopped).
  runsOn(count, timeoutMs = 10000) {
    return this.page.evaluate(`new Promise((resolve) => {
      const target = Module._dotweave_frame_count() + ${count};
      const started = performance.now();
      const poll = () => {
        if (Module._dotweave_frame_count() >= target) {
          resolve(true);
        } else if (performance.now() - started > ${timeoutMs}) {
          resolve(false);
        } else {
          requestAnimationFrame(poll);
        }
      };
      poll();
    })`);
  }

  // The desktop browser's back key.
  async backKey() {
    for (const type of ['keyDown', 'keyUp']) {
      await this.page.send('Input.dispatchKeyEvent', {type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    }
  }

  // The build the page runs (its site list names it).
  build() {
    return this.page.evaluate(`JSON.parse(document.getElementById('site').textContent).build`);
  }

  // Resolves once `expression` is true in the page (tried again across reloads).
  async until(expression, what, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      try {
        const value = await this.page.evaluate(expression);
        if (value) {
          return value;
        }
      } catch {
        // the page is loading again
      }
      await sleep(100);
    }
    throw new Error(`${what}: not within ${seconds} s`);
  }

  // From the main menu to the first level of the Classic grid of that size, tapping as soon
  // as each screen is there; resolves to performance.now() when the level can be played (every
  // picture of the play screen has arrived).
  async openFirstLevel(size) {
    const steps = [[kPlayButton, 'ModeSelectScene'], [kClassicRow, 'StageSelectScene'],
      [kGridRows[size], 'LevelSelectScene'], [kFirstLevel, 'GamePlayScene']];
    for (const [point, scene] of steps) {
      await this.frames(2);
      await this.tap(point);
      await this.waitForScene(scene);
    }
    return this.until(`Module._dotweave_pictures_waiting() === 0 && performance.now()`,
        'the play screen\'s pictures');
  }

  // Resolves to performance.now() of the first frame drawn with `scene` running.
  waitForScene(scene, timeoutMs = 60000) {
    return this.page.evaluate(`new Promise((resolve, reject) => {
      const started = performance.now();
      const poll = () => {
        if (typeof Module !== 'undefined' && Module._dotweave_state_json && Module.calledRun) {
          const state = JSON.parse(UTF8ToString(Module._dotweave_state_json()));
          if (state.scene === ${JSON.stringify(scene)} && Module._dotweave_frame_count() > 0) {
            resolve(performance.now());
            return;
          }
        }
        if (performance.now() - started > ${timeoutMs}) {
          reject(new Error('no ${scene} within ${timeoutMs} ms'));
          return;
        }
        requestAnimationFrame(poll);
      };
      poll();
    })`);
  }

  async tap(point) {
    const p = await this.pagePoint(point);
    await this.page.touch('touchStart', [p]);
    await this.page.touch('touchEnd', []);
  }

  // A mouse click: the desktop browser's way in, the same input path as a finger.
  async click(point) {
    const [x, y] = await this.pagePoint(point);
    for (const type of ['mousePressed', 'mouseReleased']) {
      await this.page.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1});
    }
  }

  // One finger from the first cell of `cells` through every other, then lifted.
  async drag(n, cells) {
    const frame = await this.frame();
    const points = cells.map((cell) => toPage(cellCentre(n, cell, frame), frame, this.viewport));
    await this.page.touch('touchStart', [points[0]]);
    for (let i = 1; i < points.length; ++i) {
      const [x0, y0] = points[i - 1];
      const [x1, y1] = points[i];
      // Halfway first, as a finger passes through.
      await this.page.touch('touchMove', [[(x0 + x1) / 2, (y0 + y1) / 2]]);
      await this.page.touch('touchMove', [points[i]]);
    }
    await this.page.touch('touchEnd', []);
    await this.frames(2);
  }

  // A quick finger along the path of cell centres through `cells`, one sample a frame every
  // `spacing` cells of the way, the first `firstAt` cells on (a finger getting going), each at
  // whole CSS pixels; down on the first dot, up on the last.
  async swipe(n, cells, spacing, firstAt) {
    const frame = await this.frame();
    const centres = cells.map((cell) => toPage(cellCentre(n, cell, frame), frame, this.viewport));
    const step = Math.hypot(centres[1][0] - centres[0][0], centres[1][1] - centres[0][1]);
    const samples = [centres[0]];
    let next = firstAt * step;
    let walked = 0;
    for (let i = 1; i < centres.length; ++i) {
      const [x0, y0] = centres[i - 1];
      const [x1, y1] = centres[i];
      const length = Math.hypot(x1 - x0, y1 - y0);
      for (; next <= walked + length; next += spacing * step) {
        const t = (next - walked) / length;
        samples.push([x0 + (x1 - x0) * t, y0 + (y1 - y0) * t]);
      }
      walked += length;
    }
    samples.push(centres[centres.length - 1]);
    const whole = samples.map(([x, y]) => [Math.round(x), Math.round(y)]);
    await this.page.touch('touchStart', [whole[0]]);
    for (const point of whole.slice(1)) {
      await this.frames(1);
      await this.page.touch('touchMove', [point]);
    }
    await this.page.touch('touchEnd', []);
    await this.frames(2);
  }

  async solve(level) {
    for (const cells of level.paths) {
      await this.drag(level.size, cells);
    }
  }

  // Resolves once every write the game asked for is in IndexedDB.
  saved() {
    return this.page.evaluate(`new Promise((resolve) => {
      const poll = () => !Module.dotweaveSyncBusy && !Module.dotweaveSyncAgain ? resolve(Module.dotweaveSyncsDone) : setTimeout(poll, 20);
      poll();
    })`);
  }
}

// A phone's tab: in a browser context of its own (nothing cached, no service worker, but no
// installing either: such a context counts as private), or the browser's own.
export async function openPhone(browser, separate, viewport = kPhone) {
  const page = await browser.newPage(separate ? await browser.newContext() : undefined);
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Network.enable');
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: viewport.width, height: viewport.height, deviceScaleFactor: viewport.scale, mobile: true,
  });
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  return new Game(page, viewport);
}
