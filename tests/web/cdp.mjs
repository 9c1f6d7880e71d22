// Headless Chromium driven through the DevTools protocol over Node's own WebSocket.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {SmallWebSocket} from './websocket.mjs';

// Node's own WebSocket where it has one.
const WebSocketClass = globalThis.WebSocket ?? SmallWebSocket;

export class Browser {
  // Starts the browser; resolves once its DevTools address is known.
  static async launch(executable) {
    const profile = mkdtempSync(path.join(tmpdir(), 'dotweave-chromium-'));
    const args = [
      '--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
      `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--mute-audio', '--autoplay-policy=user-gesture-required', 'about:blank',
    ];
    // Chromium refuses its sandbox as root (CI runs as root).
    if (process.getuid && process.getuid() === 0) {
      args.unshift('--no-sandbox');
    }
    const child = spawn(executable, args, {stdio: ['ignore', 'ignore', 'pipe']});
    // The browser goes with the test, however the test ends (a timeout, a closed pipe).
    process.once('exit', () => child.kill('SIGKILL'));
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP', 'SIGPIPE']) {
      process.once(signal, () => process.exit(1));
    }
    let log = '';
    const address = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no DevTools address from ${executable}:\n${log}`)), 30000);
      child.stderr.on('data', (chunk) => {
        log += chunk;
        const found = /DevTools listening on (ws:\/\/\S+)/.exec(log);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`${executable} exited (${code}):\n${log}`));
      });
    });
    const browser = new Browser(child, profile);
    await browser.connect(address);
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  connect(address) {
    this.socket = new WebSocketClass(address);
    this.socket.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.id !== undefined) {
        const waiter = this.pending.get(data.id);
        this.pending.delete(data.id);
        if (waiter) {
          data.error ? waiter.reject(new Error(`${waiter.method}: ${data.error.message}`))
                     : waiter.resolve(data.result);
        }
        return;
      }
      for (const listener of this.listeners) {
        listener(data);
      }
    };
    return new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error(`cannot reach ${address}`));
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) {
      message.sessionId = sessionId;
    }
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.socket.send(JSON.stringify(message));
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // A browser context of its own: storage, caches and service workers apart from the others'.
  async newContext() {
    const {browserContextId} = await this.send('Target.createBrowserContext');
    return browserContextId;
  }

  // A new tab (in the given browser context, or the default one), attached: resolves to a Page.
  async newPage(browserContextId = undefined) {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank', browserContextId});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    return new Page(this, sessionId, targetId, browserContextId);
  }

  async close() {
    try {
      await this.send('Browser.close');
    } catch {
      // already gone
    }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) {
        resolve();
      } else {
        const timer = setTimeout(() => {
          this.child.kill('SIGKILL');
          resolve();
        }, 5000);
        this.child.once('exit', () => {
          clearTimeout(timer);
          resolve();
        });
      }
    });
    rmSync(this.profile, {recursive: true, force: true});
  }
}

export class Page {
  constructor(browser, sessionId, targetId, browserContextId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.browserContextId = browserContextId;
    this.console = [];
    this.waiters = [];
    this.received = new Map();  // request id -> bytes on the wire so far (after Network.enable)
    this.requests = new Map();  // request id -> {url, sent, finished} (monotonic seconds)
    browser.on((event) => {
      if (event.sessionId !== sessionId) {
        return;
      }
      if (event.method === 'Network.requestWillBeSent') {
        this.requests.set(event.params.requestId, {url: event.params.request.url, sent: event.params.timestamp});
      } else if (event.method === 'Network.dataReceived') {
        const {requestId, encodedDataLength} = event.params;
        this.received.set(requestId, (this.received.get(requestId) || 0) + encodedDataLength);
      } else if (event.method === 'Network.loadingFinished') {
        this.received.set(event.params.requestId, event.params.encodedDataLength);
        const request = this.requests.get(event.params.requestId);
        if (request) {
          request.finished = event.params.timestamp;
        }
      }
      this.waiters = this.waiters.filter((waiter) => !(waiter.method === event.method && (waiter.resolve(event.params), true)));
      if (event.method === 'Runtime.consoleAPICalled') {
        this.console.push(event.params.args.map((arg) => arg.value ?? arg.description).join(' '));
      } else if (event.method === 'Runtime.exceptionThrown') {
        this.console.push(`exception: ${event.params.exceptionDetails.exception?.description ?? event.params.exceptionDetails.text}`);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The first request whose address matches `pattern` ({url, sent, finished}), or undefined.
  request(pattern) {
    return [...this.requests.values()].find((request) => pattern.test(request.url));
  }

  // Closes the tab, and its browser context when it had one of its own.
  async close() {
    await this.browser.send('Target.closeTarget', {targetId: this.targetId});
    if (this.browserContextId) {
      await this.browser.send('Target.disposeBrowserContext', {browserContextId: this.browserContextId});
    }
  }

  // Bytes received over the network since Network.enable (headers of finished requests too).
  wireBytes() {
    let total = 0;
    for (const bytes of this.received.values()) {
      total += bytes;
    }
    return total;
  }

  // Resolves with the parameters of the next `method` event of this page.
  nextEvent(method) {
    return new Promise((resolve) => this.waiters.push({method, resolve}));
  }

  // The value of a JavaScript expression in the page (promises awaited).
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (result.exceptionDetails) {
      throw new Error(`in the page: ${result.exceptionDetails.exception?.description ?? result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  async touch(type, points) {
    await this.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y]) => ({x, y, id: 0, radiusX: 1, radiusY: 1, force: 1})),
    });
  }

  async screenshot(scale) {
    const metrics = await this.send('Page.getLayoutMetrics');
    const {clientWidth, clientHeight} = metrics.cssLayoutViewport;
    const {data} = await this.send('Page.captureScreenshot', {
      format: 'png', clip: {x: 0, y: 0, width: clientWidth, height: clientHeight, scale},
    });
    return Buffer.from(data, 'base64');
  }
}
