// A small DevTools-protocol client: Chromium started headless on a free port of its own
// choosing, one page attached over the browser's WebSocket, commands and events.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import WebSocket from 'ws';

// Software WebGL, nothing that talks to the network by itself, a fresh profile each run.
export function chromiumFlags(profile) {
  const flags = [
    '--headless=new',
    '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--no-first-run', '--no-default-browser-check',
    '--disable-features=Translate,MediaRouter,OptimizationHints',
    '--autoplay-policy=no-user-gesture-required',
    '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

export class Browser {
  static async launch(executable, {timeoutMs = 30000, extraFlags = []} = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'jigsaw-chromium-'));
    const child = spawn(executable, [...chromiumFlags(profile), ...extraFlags, 'about:blank'], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    const endpoint = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('Chromium did not start in time:\n' + stderr.slice(-2000))), timeoutMs);
      child.stderr.on('data', (chunk) => {
        stderr += chunk;
        const found = /DevTools listening on (ws:\/\/\S+)/.exec(stderr);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`Chromium exited (${code}) before it listened:\n` + stderr.slice(-2000)));
      });
    });
    const browser = new Browser(child, profile, endpoint);
    await browser.open();
    return browser;
  }

  constructor(child, profile, endpoint) {
    this.child = child;
    this.profile = profile;
    this.endpoint = endpoint;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  open() {
    this.ws = new WebSocket(this.endpoint, {perMessageDeflate: false, maxPayload: 256 * 1024 * 1024});
    this.ws.on('message', (data) => this.onMessage(JSON.parse(data.toString())));
    this.ws.on('close', () => {
      for (const {reject} of this.pending.values()) reject(new Error('DevTools connection closed'));
      this.pending.clear();
    });
    return new Promise((resolve, reject) => {
      this.ws.once('open', resolve);
      this.ws.once('error', reject);
    });
  }

  onMessage(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.ws.send(JSON.stringify(message));
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // A new tab, attached in flat mode: its commands carry the session id.
  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    return new Page(this, sessionId, targetId);
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // Gone already.
    }
    this.ws?.close();
    if (this.child.exitCode === null) {
      const exited = new Promise((r) => this.child.once('exit', r));
      const late = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(late);
    }
    rmSync(this.profile, {recursive: true, force: true, maxRetries: 5, retryDelay: 200});
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.lines = [];         // every console line of the page, in order
    this.exceptions = [];
    this.waiters = [];
    browser.on((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.consoleAPICalled') {
        const text = message.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.lines.push(text);
        if (process.env.JIGSAW_WEB_VERBOSE) console.log('  page: ' + text);
      } else if (message.method === 'Runtime.exceptionThrown') {
        const d = message.params.exceptionDetails;
        this.exceptions.push((d.exception && d.exception.description) || d.text);
        this.lines.push('EXCEPTION: ' + this.exceptions[this.exceptions.length - 1]);
      }
      for (const waiter of this.waiters.slice()) waiter(message);
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async evaluate(expression) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  // The first console line from `from` on that matches; waits for it as the page writes, up to
  // `timeoutMs` in all. Returns its index, so the next wait can start after it.
  waitForLine(pattern, {from = 0, timeoutMs = 60000} = {}) {
    const find = () => {
      for (let i = from; i < this.lines.length; ++i) if (pattern.test(this.lines[i])) return i;
      return -1;
    };
    const found = find();
    if (found >= 0) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        reject(new Error(`no console line matching ${pattern} within ${timeoutMs} ms; the last lines:\n  ` +
                         this.lines.slice(-25).join('\n  ')));
      }, timeoutMs);
      const check = () => {
        const at = find();
        if (at < 0) return;
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== check);
        resolve(at);
      };
      this.waiters.push(check);
    });
  }

  // Asks `probe` again after each frame the page draws until it returns something truthy,
  // `timeoutMs` in all.
  async until(what, probe, {timeoutMs = 60000} = {}) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      last = await probe();
      if (last) return last;
      await this.nextFrame();
    }
    throw new Error(`${what}: not within ${timeoutMs} ms`);
  }

  // Resolves after the page's next animation frame (or within 100 ms when it draws none: a
  // resting game pauses its loop).
  nextFrame() {
    return this.evaluate('new Promise((r) => { const t = setTimeout(r, 100); requestAnimationFrame(() => { clearTimeout(t); r(); }); })');
  }
}
