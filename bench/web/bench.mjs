// Figures of the web build in headless Chromium, each beside a yardstick measured in the same
// browser run: the bare SDL2 page (bare.c) and the one-quad loop (quad.c), built by build.sh
// with the same emscripten and SDL2. Medians with min-max over RUNS runs.
//   node bench/web/bench.mjs   (from bench/web/run.sh)
import {spawn, spawnSync} from 'node:child_process';
import {chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {Browser, Page} from '../../tests/web/cdp.mjs';
import {probe, startPuzzle as start} from '../../tests/web/game.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const webBuild = resolve(process.env.JIGSAW_WEB_BUILD || join(repo, 'build', 'web'));
const benchBuild = resolve(process.env.JIGSAW_WEB_BENCH_BUILD || join(repo, 'build', 'web-bench'));
const contentServer = resolve(process.env.JIGSAW_CONTENT_SERVER || join(repo, 'build', 'debug', 'server', 'jigsaw-content-server'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const nginxProgram = process.env.NGINX || '/usr/sbin/nginx';
const RUNS = Number(process.env.RUNS || 5);
const IDLE_SECONDS = Number(process.env.IDLE_SECONDS || 10);
const DRAG_FRAMES = Number(process.env.DRAG_FRAMES || 180);
const STEP_MS = 120000;
const only = process.env.ONLY ? new Set(process.env.ONLY.split(',')) : null;

function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.once('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => ok(port));
    });
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (xs, digits = 2) =>
  `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)})`;

const want = (k) => !only || only.has(k);

// A phone camera's photo (4000x3000, smooth shapes and fine grain), JPEG through cjpeg.
const PHOTOS = Number(process.env.PHOTOS || 6);
function writePhoto(prefix, path, seed) {
  const width = 4000, height = 3000;
  const header = Buffer.from(`P6\n${width} ${height}\n255\n`);
  const pixels = Buffer.alloc(width * height * 3);
  let noise = seed * 7919 + 1;
  for (let y = 0, at = 0; y < height; ++y)
    for (let x = 0; x < width; ++x, at += 3) {
      noise = (noise * 1103515245 + 12345) & 0x7fffffff;
      const grain = (noise >> 16) & 15;
      pixels[at] = (x * 255 / width + seed * 40 + grain) & 255;
      pixels[at + 1] = (128 + 100 * Math.sin((x + y * (seed + 1)) / 300) + grain) & 255;
      pixels[at + 2] = (y * 255 / height + grain) & 255;
    }
  const ppm = join(prefix, 'photo.ppm');
  writeFileSync(ppm, Buffer.concat([header, pixels]));
  const run = spawnSync('cjpeg', ['-quality', '90', '-outfile', path, ppm]);
  if (run.status !== 0) throw new Error('cjpeg (libjpeg-turbo-progs) failed: ' + (run.stderr || run.error));
  rmSync(ppm);
}

// nginx serves the export (content and game, as deployed) and, on a second port, the yardsticks
// with the same compression.
async function startFront(prefix) {
  const game = await freePort();
  const yard = await freePort();
  const content = join(prefix, 'content', '1-other');
  mkdirSync(content, {recursive: true});
  copyFileSync(join(repo, 'packaging', 'screenshots', 'menu.png'), join(content, 'menu.png'));
  copyFileSync(join(repo, 'packaging', 'screenshots', 'puzzle.png'), join(content, 'puzzle.png'));
  if (only && only.has('pictures')) for (let i = 0; i < PHOTOS; ++i) writePhoto(prefix, join(content, `photo${i}.jpg`), i);
  const hasGame = !only || [...only].some((k) => k !== 'yardsticks');
  if (hasGame) {
    const run = spawnSync(contentServer, ['--content', join(prefix, 'content'), '--export', join(prefix, 'site'),
      '--base-url', `http://127.0.0.1:${game}`, '--front-port', String(game), '--web', webBuild], {encoding: 'utf8'});
    if (run.status !== 0) throw new Error('export failed: ' + run.stdout + run.stderr);
  }
  const p = prefix;
  writeFileSync(join(p, 'nginx.conf'), `worker_processes 1;
pid ${p}/nginx.pid;
error_log ${p}/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path ${p}/body; proxy_temp_path ${p}/proxy; fastcgi_temp_path ${p}/fastcgi;
    uwsgi_temp_path ${p}/uwsgi; scgi_temp_path ${p}/scgi;
    ${hasGame ? `include ${p}/site/nginx.conf;` : ''}
    server {
        listen 127.0.0.1:${yard};
        root "${benchBuild}";
        types { text/html html; application/javascript js; application/wasm wasm; }
        gzip on; gzip_comp_level 9; gzip_types application/javascript application/wasm;
        add_header Cache-Control "no-cache";
    }
}
`);
  const child = spawn(nginxProgram, ['-p', p, '-e', `${p}/error.log`, '-c', `${p}/nginx.conf`, '-g', 'daemon off;'], {stdio: 'ignore'});
  return {child, game: `http://127.0.0.1:${game}/play/`, yard: `http://127.0.0.1:${yard}/`};
}

// Before anything of the page runs: a frame counter, and the time of the first GL call that
// draws (the first frame reaching the canvas).
const HOOKS = `
  // Counting frames asks for every one: started only where frames are measured, never for a
  // page left alone.
  window.__frames = 0;
  window.__countFrames = () => (function count() { window.__frames++; requestAnimationFrame(count); })();
  window.__firstDraw = 0;
  // BENCH_TIMELINE: when the console lines and the module's compile came (where the time to
  // the first frame goes). BENCH_PROFILE: the game's CPU profile up to its first frame.
  window.__marks = [];
  const mark = (text) => window.__marks.push(performance.now().toFixed(1) + ' ' + text);
  if (${!!process.env.BENCH_TIMELINE}) {
    const log = console.log;
    console.log = (...a) => { mark(a.join(' ').slice(0, 100)); return log.apply(console, a); };
    for (const name of ['instantiateStreaming', 'instantiate', 'compileStreaming']) {
      const original = WebAssembly[name];
      if (!original) continue;
      WebAssembly[name] = (...a) => {
        mark(name + ' begins');
        return original.apply(WebAssembly, a).then((r) => { mark(name + ' done'); return r; });
      };
    }
  }
  window.__profiling = ${process.env.BENCH_PROFILE ? "location.pathname.startsWith('/play')" : 'false'};
  if (window.__profiling) console.profile('start');
  // Tasks over 50 ms once the first frame is there: frames that waited on the game's own work.
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (window.__firstDraw && e.startTime > window.__firstDraw) window.__longTasks.push(e.duration);
  }).observe({type: 'longtask'});
  // Frames that drew: every draw call of one task is one frame.
  window.__framesDrawn = 0;
  let drawing = false;
  for (const proto of [self.WebGLRenderingContext && WebGLRenderingContext.prototype,
                       self.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const name of ['clear', 'drawArrays', 'drawElements']) {
      const original = proto[name];
      proto[name] = function (...args) {
        if (!window.__firstDraw) { window.__firstDraw = performance.now(); if (window.__profiling) console.profileEnd('start'); }
        if (!drawing) {
          drawing = true;
          window.__framesDrawn++;
          queueMicrotask(() => { drawing = false; });
        }
        return original.apply(this, args);
      };
    }
  }
`;

class Session {
  constructor(browser) {
    this.browser = browser;
  }

  // A tab in a fresh context: nothing cached, nothing stored.
  async open(url, {width = 1280, height = 720, scale = 1, profile = false} = {}) {
    const {browserContextId} = await this.browser.send('Target.createBrowserContext', {disposeOnDetach: true});
    this.contextId = browserContextId;
    const {targetId} = await this.browser.send('Target.createTarget', {url: 'about:blank', browserContextId});
    const {sessionId} = await this.browser.send('Target.attachToTarget', {targetId, flatten: true});
    this.page = new Page(this.browser, sessionId, targetId);
    const page = this.page;
    // Each request's start (ms since the epoch) and compressed size, for the first visit.
    this.requests = new Map();
    this.browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Network.requestWillBeSent')
        this.requests.set(m.params.requestId, {url: m.params.request.url, at: m.params.wallTime * 1000, bytes: 0});
      if (m.method === 'Network.loadingFinished' && this.requests.has(m.params.requestId))
        this.requests.get(m.params.requestId).bytes = m.params.encodedDataLength;
    });
    for (const domain of ['Runtime', 'Page', 'Network', 'Performance']) await page.send(domain + '.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: scale, mobile: false});
    await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: HOOKS});
    if (profile) {
      await page.send('Profiler.enable');
      await page.send('Profiler.setSamplingInterval', {interval: 200});
      this.startupProfile = new Promise((ok) => this.browser.on((m) => {
        if (m.sessionId === sessionId && m.method === 'Profiler.consoleProfileFinished') ok(m.params.profile);
      }));
    }
    await page.send('Page.navigate', {url});
    return page;
  }

  async close() {
    await this.browser.send('Target.closeTarget', {targetId: this.page.targetId}).catch(() => {});
    await this.browser.send('Target.disposeBrowserContext', {browserContextId: this.contextId}).catch(() => {});
  }

  async metric(name) {
    const {metrics} = await this.page.send('Performance.getMetrics');
    return metrics.find((m) => m.name === name)?.value ?? 0;
  }
}

// CPU seconds of every Chromium process (the browser, its renderers, GPU and utility
// processes), or of the renderers and the GPU process alone: the tab's own work, as one tab
// (beside the idle blank one the browser opened with) is open at a time.
async function browserCpu(browser, tabOnly = false) {
  const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => !tabOnly || p.type === 'renderer' || p.type === 'GPU').reduce((sum, p) => sum + p.cpuTime, 0);
}

function residentMiB(pids) {
  let kib = 0;
  for (const pid of pids) {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) kib += Number(m[1]);
    } catch {
      // Gone.
    }
  }
  return kib / 1024;
}

async function startPuzzle(page, size) {
  await page.waitForLine(/JSON File saved to storage: /, {timeoutMs: STEP_MS});
  return start(page, size, STEP_MS);
}

// Wall-clock rest for a still page: this is a measurement window, not a wait for a result.
const rest = (seconds) => new Promise((r) => setTimeout(r, seconds * 1000));

const figures = {};
const add = (key, value) => (figures[key] ??= []).push(value);

// The functions that took the most time up to the first frame, their callees included (a
// function counted once a sample however often it recurs). The module's wasm names need a link
// with --profiling-funcs.
function printProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const inclusive = new Map();
  profile.samples.forEach((sample, i) => {
    const seen = new Set();
    for (let id = sample; id !== undefined; id = parent.get(id)) {
      const name = byId.get(id).callFrame.functionName || '(anonymous)';
      if (seen.has(name)) continue;
      seen.add(name);
      inclusive.set(name, (inclusive.get(name) || 0) + profile.timeDeltas[i] / 1000);
    }
  });
  const top = [...inclusive].sort((a, b) => b[1] - a[1]).filter(([name]) => !/^(invoke_|js-to-wasm|wasm-to-js)/.test(name));
  console.log('  up to the first frame (ms, callees included):\n' + top.slice(0, 40).map(([k, v]) => `    ${v.toFixed(1)} ${k.slice(0, 120)}`).join('\n'));
}

// What a first visit downloads, compressed, in the requests begun before the first frame was
// drawn (the menu's, for the game), and when that frame came.
async function firstVisit(session, url, isGame) {
  const page = await session.open(url, {profile: !!process.env.BENCH_PROFILE && isGame});
  if (isGame) {
    await page.until('the menu shows', async () => (await probe(page))?.scene === 'MainScene', {timeoutMs: STEP_MS});
  } else {
    await page.waitForLine(/Bare page: first frame presented/, {timeoutMs: STEP_MS});
  }
  const firstDraw = await page.until('a first frame', () => page.evaluate('window.__firstDraw'), {timeoutMs: STEP_MS});
  const drawnAt = (await page.evaluate('performance.timeOrigin')) + firstDraw;
  // The files begun before then have all arrived once the frame is there.
  let bytes = 0;
  for (const r of session.requests.values()) {
    if (r.at > drawnAt) continue;
    bytes += r.bytes;
    if (process.env.BENCH_VERBOSE) console.log(`  ${r.bytes} ${r.url}`);
  }
  if (process.env.BENCH_PROFILE && isGame) printProfile(await session.startupProfile);
  if (process.env.BENCH_TIMELINE) {
    console.log('  ' + url + ': first draw at ' + firstDraw.toFixed(1) + ' ms');
    for (const m of await page.evaluate('window.__marks')) console.log('  ' + m);
    const files = await page.evaluate(`performance.getEntriesByType('resource')
      .map((e) => e.name.split('/').pop() + ' ' + e.startTime.toFixed(1) + '-' + e.responseEnd.toFixed(1) + ' ms')`);
    for (const f of files) console.log('  file ' + f);
  }
  return {bytes, firstDraw};
}

async function idleCpu(browser, session) {
  const before = await browserCpu(browser);
  const tab = await browserCpu(browser, true);
  const task = await session.metric('TaskDuration');
  const t0 = Date.now();
  await rest(IDLE_SECONDS);
  const wall = (Date.now() - t0) / 1000;
  return {all: (await browserCpu(browser) - before) / wall * 100, tab: (await browserCpu(browser, true) - tab) / wall * 100,
    main: (await session.metric('TaskDuration') - task) / wall * 100};
}

async function main() {
  const prefix = mkdtempSync(join(tmpdir(), 'jigsaw-web-bench-'));
  chmodSync(prefix, 0o755);
  const front = await startFront(prefix);
  const browser = await Browser.launch(chromium);
  try {
    await rest(0.5);  // nginx binds
    for (let run = 0; run < RUNS; ++run) {
      // Yardsticks: the bare page (first visit, first frame, left alone) and the one-quad loop.
      if (want('yardsticks') || want('visit') || want('idle') || want('drag') || want('memory')) {
        const bare = new Session(browser);
        const visit = await firstVisit(bare, front.yard + 'bare.html', false);
        add('bare bytes (KiB)', visit.bytes / 1024);
        add('bare first frame (ms)', visit.firstDraw);
        const idle = await idleCpu(browser, bare);
        add('bare idle CPU, all processes (% of a core)', idle.all);
        add('bare idle CPU, renderer+GPU (% of a core)', idle.tab);
        add('bare idle CPU, page main thread (%)', idle.main);
        const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
        add('bare resident, renderer+GPU (MiB)', residentMiB(processInfo.filter((p) => p.type === 'renderer' || p.type === 'GPU').map((p) => p.id)));
        await bare.close();

        // The floor: a tab with a page that runs nothing, left alone.
        const blank = new Session(browser);
        const bpage = await blank.open(front.yard + 'blank.html');
        await bpage.until('the blank page', () => bpage.evaluate('document.readyState === "complete"'), {timeoutMs: STEP_MS});
        await rest(1);
        const blankIdle = await idleCpu(browser, blank);
        add('blank page idle CPU, renderer+GPU (% of a core)', blankIdle.tab);
        await blank.close();

        const quad = new Session(browser);
        const qpage = await quad.open(front.yard + 'quad.html');
        await qpage.waitForLine(/One-quad loop: started/, {timeoutMs: STEP_MS});
        await qpage.evaluate('__countFrames()');
        await rest(1);
        const f0 = await qpage.evaluate('__frames');
        const q0 = await quad.metric('TaskDuration');
        const c0 = await browserCpu(browser);
        await qpage.until('frames', async () => (await qpage.evaluate('__frames')) - f0 >= DRAG_FRAMES, {timeoutMs: STEP_MS});
        const frames = (await qpage.evaluate('__frames')) - f0;
        add('one-quad frame, main thread (ms)', (await quad.metric('TaskDuration') - q0) / frames * 1000);
        add('one-quad frame, all processes (ms)', (await browserCpu(browser) - c0) / frames * 1000);
        await quad.close();
      }
      if (want('visit') || want('idle')) {
        const game = new Session(browser);
        const visit = await firstVisit(game, front.game, true);
        add('game bytes before the menu (KiB)', visit.bytes / 1024);
        add('game first frame (ms)', visit.firstDraw);
        if (want('idle')) {
          const page = game.page;
          await startPuzzle(page, 12);
          await rest(2);  // the pieces' last moves end
          const drawn = await page.evaluate('window.__framesDrawn');
          const idle = await idleCpu(browser, game);
          add('still puzzle frames drawn per second', (await page.evaluate('window.__framesDrawn') - drawn) / IDLE_SECONDS);
          add('still puzzle CPU, all processes (% of a core)', idle.all);
          add('still puzzle CPU, renderer+GPU (% of a core)', idle.tab);
          add('still puzzle CPU, page main thread (%)', idle.main);
        }
        await game.close();
      }
      if (only && only.has('pictures')) {
        // A first visit whose category holds camera photos: the menu fetches and re-encodes
        // each of them while it plays.
        const game = new Session(browser);
        const page = await game.open(front.game);
        await page.waitForLine(/JSON File saved to storage: /, {timeoutMs: STEP_MS});
        await rest(Number(process.env.PICTURE_SECONDS || 20));  // a measurement window
        const tasks = await page.evaluate('window.__longTasks');
        add('photos: longest task after the first frame (ms)', tasks.length ? Math.max(...tasks) : 0);
        add('photos: tasks over 50 ms after the first frame', tasks.length);
        await game.close();
      }
      if (want('drag') || want('memory')) {
        const game = new Session(browser);
        const page = await game.open(front.game);
        const scene = await startPuzzle(page, want('memory') ? 108 : 12);
        if (want('memory')) {
          await rest(2);
          const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
          add('108-piece puzzle resident, renderer+GPU (MiB)',
            residentMiB(processInfo.filter((p) => p.type === 'renderer' || p.type === 'GPU').map((p) => p.id)));
          add('108-piece puzzle wasm memory (MiB)', (await page.evaluate('Module.HEAP8.length')) / 1048576);
          add('108-piece puzzle JS heap (MiB)', (await game.metric('JSHeapUsedSize')) / 1048576);
        }
        if (want('drag')) {
          // A finger drags a piece in circles over the board for DRAG_FRAMES frames.
          await page.evaluate('__countFrames()');
          const piece = scene.pieces.find((p) => p.inTray && p.pickable);
          const from = piece.at;
          await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{...from, id: 1}]});
          for (let i = 0; i < 20; ++i) {
            await page.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: from.x - i * 20, y: from.y, id: 1}]});
            await page.nextFrame();
          }
          const f0 = await page.evaluate('__frames');
          const t0 = await game.metric('TaskDuration');
          const c0 = await browserCpu(browser);
          for (let i = 0; i < DRAG_FRAMES; ++i) {
            const a = (i / 60) * 2 * Math.PI;
            await page.send('Input.dispatchTouchEvent', {type: 'touchMove',
              touchPoints: [{x: from.x - 400 + 120 * Math.cos(a), y: from.y + 120 * Math.sin(a), id: 1}]});
            await page.nextFrame();
          }
          const frames = (await page.evaluate('__frames')) - f0;
          add('drag frame, main thread (ms)', (await game.metric('TaskDuration') - t0) / frames * 1000);
          add('drag frame, all processes (ms)', (await browserCpu(browser) - c0) / frames * 1000);
          await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
        }
        await game.close();
      }
      console.log(`[web-bench] run ${run + 1} of ${RUNS} done`);
    }
  } finally {
    await browser.close();
    front.child.kill('SIGTERM');
    rmSync(prefix, {recursive: true, force: true});
  }
  console.log(`\nFigures, median (min-max) of ${RUNS} runs, Chromium headless with SwiftShader, 1280x720 at 1:`);
  for (const [key, values] of Object.entries(figures)) console.log(`  ${key}: ${spread(values)}`);
  const ratio = (a, b) => (figures[a] && figures[b] ? (median(figures[a]) / median(figures[b])).toFixed(2) + 'x' : 'n/a');
  console.log('\nAgainst the yardsticks (goals):');
  console.log(`  first visit before the menu: ${figures['game bytes before the menu (KiB)'] ? (median(figures['game bytes before the menu (KiB)']) / 1024).toFixed(2) + ' MiB' : 'n/a'} (goal <= 4 MB)`);
  console.log(`  first frame: ${ratio('game first frame (ms)', 'bare first frame (ms)')} the bare page (goal <= 2x)`);
  const m = (k) => (figures[k] ? median(figures[k]).toFixed(2) : 'n/a');
  console.log(`  still puzzle: ${m('still puzzle CPU, renderer+GPU (% of a core)')} % of a core in the tab's processes, ` +
    `bare page ${m('bare idle CPU, renderer+GPU (% of a core)')} % (goal <= 2 %)`);
  console.log(`  drag frame: ${ratio('drag frame, main thread (ms)', 'one-quad frame, main thread (ms)')} the one-quad loop, main thread (goal <= 1.3x)`);
}

await main();
