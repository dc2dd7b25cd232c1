// The web build played as a phone player would, in headless Chromium: the content and the
// game exported together and served by nginx on a free loopback port; touch through the
// DevTools protocol; the game's own log lines read from the console.
//   node play.mjs            (from scripts/web-test.sh, which builds what it needs)
// Environment: JIGSAW_WEB_BUILD (the web build's folder), JIGSAW_CONTENT_SERVER (the
// jigsaw-content-server program), CHROMIUM, NGINX; JIGSAW_WEB_VERBOSE=1 echoes the page's console.
import {spawn, spawnSync} from 'node:child_process';
import {chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {Browser} from './cdp.mjs';
import {probe, startPuzzle, touchPath} from './game.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const webBuild = resolve(process.env.JIGSAW_WEB_BUILD || join(repo, 'build', 'web'));
const contentServer = resolve(process.env.JIGSAW_CONTENT_SERVER || join(repo, 'build', 'debug', 'server', 'jigsaw-content-server'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const nginxProgram = process.env.NGINX || '/usr/sbin/nginx';

// How long one step may take in all (a cold start of the module in software WebGL is slow).
const STEP_MS = Number(process.env.JIGSAW_WEB_STEP_MS || 90000);
// The lift of a piece under a finger, in CSS pixels (platform/app/SdlInput.h).
const FINGER_LIFT = 56;

const results = [];
function check(name, ok, detail = '') {
  results.push({name, ok});
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail && !ok ? ': ' + detail : ''}`);
  if (!ok) throw Object.assign(new Error(name + (detail ? ': ' + detail : '')), {checked: true});
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// A small content folder: the category the menu opens first, with three pictures.
function makeContent(folder) {
  const pictures = join(folder, '1-other');
  mkdirSync(pictures, {recursive: true});
  copyFileSync(join(repo, 'packaging', 'screenshots', 'menu.png'), join(pictures, 'menu.png'));
  copyFileSync(join(repo, 'packaging', 'screenshots', 'puzzle.png'), join(pictures, 'puzzle.png'));
  copyFileSync(join(repo, 'packaging', 'icons', 'com.pebblepine.jigsawtrails-512.png'), join(pictures, 'icon.png'));
}

class Front {
  constructor(prefix, port) {
    this.prefix = prefix;
    this.port = port;
    this.origin = `http://127.0.0.1:${port}`;
  }

  export() {
    const args = ['--content', join(this.prefix, 'content'), '--export', join(this.prefix, 'site'),
      '--base-url', this.origin, '--front-port', String(this.port), '--web', webBuild];
    const run = spawnSync(contentServer, args, {encoding: 'utf8'});
    if (run.status !== 0) throw new Error(`jigsaw-content-server --export failed:\n${run.stdout}${run.stderr}`);
  }

  start() {
    const p = this.prefix;
    writeFileSync(join(p, 'nginx.conf'), `worker_processes 1;
pid ${p}/nginx.pid;
error_log ${p}/error.log;
events { worker_connections 64; }
http {
    access_log ${p}/access.log;
    client_body_temp_path ${p}/body;
    proxy_temp_path ${p}/proxy;
    fastcgi_temp_path ${p}/fastcgi;
    uwsgi_temp_path ${p}/uwsgi;
    scgi_temp_path ${p}/scgi;
    include ${p}/site/nginx.conf;
}
`);
    this.child = spawn(nginxProgram, ['-p', p, '-e', `${p}/error.log`, '-c', `${p}/nginx.conf`, '-g', 'daemon off;'],
      {stdio: 'ignore'});
  }

  async stop() {
    if (!this.child || this.child.exitCode !== null) return;
    const gone = new Promise((r) => this.child.once('exit', r));
    this.child.kill('SIGTERM');
    await gone;
  }

  // The bytes nginx sent (compressed as they went), from its access log.
  sentBytes() {
    let sum = 0;
    for (const line of readFileSync(join(this.prefix, 'access.log'), 'utf8').split('\n')) {
      const m = /" \d{3} (\d+) "/.exec(line);
      if (m) sum += Number(m[1]);
    }
    return sum;
  }
}

// nginx has bound its port: its page answers (asked from here, not from the browser).
async function waitForFront(front) {
  const end = Date.now() + 20000;
  while (Date.now() < end) {
    try {
      if ((await fetch(front.origin + '/play/')).ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('nginx did not answer within 20 s:\n' + readFileSync(join(front.prefix, 'error.log'), 'utf8'));
}

async function main() {
  const prefix = mkdtempSync(join(tmpdir(), 'jigsaw-web-test-'));
  chmodSync(prefix, 0o755);  // nginx's workers run unprivileged when started as root
  makeContent(join(prefix, 'content'));
  const front = new Front(prefix, await freePort());
  front.export();
  front.start();

  let browser;
  try {
    browser = await Browser.launch(chromium);
  } catch (e) {
    await front.stop();
    console.log('SKIP the web test: Chromium cannot start here: ' + e.message.split('\n')[0]);
    return 'skipped';
  }
  try {
    const open = async () => {
      const tab = await browser.newPage();
      await tab.send('Runtime.enable');
      await tab.send('Page.enable');
      await tab.send('Network.enable');
      await tab.send('Emulation.setDeviceMetricsOverride', {width: 1280, height: 720, deviceScaleFactor: 1, mobile: false});
      await tab.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
      return tab;
    };
    let page = await open();
    await waitForFront(front);

    // A first visit: the menu fills from the export.
    await page.send('Page.navigate', {url: front.origin + '/play/'});
    const urlAt = await page.waitForLine(/JSON URL: /, {timeoutMs: STEP_MS});
    check('the game asks the front for its feed', page.lines[urlAt].includes(front.origin + '/feed.php?cat=1'), page.lines[urlAt]);
    await page.waitForLine(/JSON File saved to storage: /, {from: urlAt, timeoutMs: STEP_MS});
    check('the menu fills from the export', true);
    // The board templates are not in the first download: each comes after the menu is up.
    const boards = [];
    for (const size of [12, 48, 108]) boards.push(await page.waitForLine(new RegExp(`Fetched Prefabs/Puzzle${size}\\.`), {timeoutMs: STEP_MS}));
    check('the board templates are fetched into storage after the menu shows', boards.every((at) => at > urlAt),
      boards.map((at) => page.lines[at]).join('; '));

    // Play -> 12, and one piece dragged home by a finger.
    let scene = await startPuzzle(page, 12, STEP_MS);
    check('Play -> 12 starts the puzzle', scene.pieces.every((p) => !p.isHome));
    const piece = scene.pieces.find((p) => p.inTray && p.pickable);
    check('a piece can be picked in the tray', !!piece);
    const target = {x: piece.home.x, y: piece.home.y + FINGER_LIFT};
    const path = [];
    for (let i = 0; i <= 12; ++i)
      path.push({x: piece.at.x + (target.x - piece.at.x) * (i / 12), y: piece.at.y + (target.y - piece.at.y) * (i / 12)});
    // Halfway, a second finger comes down on another piece, moves and lifts: it is ignored.
    const other = scene.pieces.find((p) => p.inTray && p.pickable && p.name !== piece.name);
    const touch = (type, points) => page.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    const first = (p) => ({x: p.x, y: p.y, id: 1});
    await touch('touchStart', [first(path[0])]);
    await page.nextFrame();
    for (let i = 1; i < path.length; ++i) {
      const second = {x: other.at.x - 15 * i, y: other.at.y, id: 2};
      if (i === 4) await touch('touchStart', [first(path[i - 1]), second]);
      await touch('touchMove', i >= 4 && i < 8 ? [first(path[i]), second] : [first(path[i])]);
      // (A touchEnd names the points that lift.)
      if (i === 7) await touch('touchEnd', [second]);
      await page.nextFrame();
    }
    await touch('touchEnd', []);
    scene = await page.until('the piece snaps home', async () => {
      const s = await probe(page);
      return s && s.collected === 1 && s.pieces.find((p) => p.name === piece.name).isHome && s;
    }, {timeoutMs: STEP_MS});
    const untouched = scene.pieces.find((p) => p.name === other.name);
    // (The tray closes the gap the first piece left, so the other one may rise in it.)
    check('a piece dragged home by touch snaps, and a second finger meanwhile is ignored',
      untouched.inTray && Math.abs(untouched.at.x - other.at.x) < 1,
      `the other piece moved from ${JSON.stringify(other.at)} to ${JSON.stringify(untouched.at)}`);
    // The mouse plays too: a second piece dragged home with it snaps (no lift under a cursor).
    const second = scene.pieces.find((p) => p.inTray && p.pickable && p.name !== piece.name);
    await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x: second.at.x, y: second.at.y});
    await page.send('Input.dispatchMouseEvent', {type: 'mousePressed', x: second.at.x, y: second.at.y, button: 'left', clickCount: 1});
    await page.nextFrame();
    for (let i = 1; i <= 12; ++i) {
      await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', button: 'left', buttons: 1,
        x: second.at.x + (second.home.x - second.at.x) * (i / 12), y: second.at.y + (second.home.y - second.at.y) * (i / 12)});
      await page.nextFrame();
    }
    await page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x: second.home.x, y: second.home.y, button: 'left', clickCount: 1});
    await page.until('the second piece snaps home', async () => (await probe(page))?.collected === 2, {timeoutMs: STEP_MS});
    check('a piece dragged home with the mouse snaps', true);
    await page.until('the game is stored', async () => (await probe(page))?.storageBusy === false, {timeoutMs: STEP_MS});

    // An app for the home screen: the manifest parses and names no reason it cannot be installed.
    const manifest = await page.send('Page.getAppManifest');
    const installable = await page.send('Page.getInstallabilityErrors');
    const reasons = installable.installabilityErrors.map((e) => e.errorId);
    check('the web app manifest is read without errors and the page can be installed',
      manifest.errors.length === 0 && /"display": "fullscreen"/.test(manifest.data) && reasons.length === 0,
      JSON.stringify({errors: manifest.errors, reasons}));

    // The page hidden (another tab brought to the front) keeps the game as it is then, clock
    // and all; the hidden tab is then closed, as a phone kills a tab in the background.
    const clockAtSnap = (await probe(page)).playTime;
    const before = await page.until('the clock runs on', async () => {
      const t = (await probe(page))?.playTime;
      return t >= clockAtSnap + 2 && t;
    }, {timeoutMs: STEP_MS});
    const hidden = page;
    page = await open();
    await browser.send('Target.activateTarget', {targetId: page.targetId});
    await hidden.until('the page is hidden', () => hidden.evaluate(`document.visibilityState === 'hidden'`), {timeoutMs: STEP_MS});
    await hidden.until('the hidden game is stored', async () => (await probe(hidden))?.storageBusy === false, {timeoutMs: STEP_MS});
    await browser.send('Target.closeTarget', {targetId: hidden.targetId});

    // Opened again, the puzzle resumes with the piece home and the clock where it was hidden.
    await page.send('Page.navigate', {url: front.origin + '/play/'});
    let from = 0;
    scene = await startPuzzle(page, 12, STEP_MS);
    const resumed = await page.waitForLine(/Resuming the stored game \S+ at \d\d:\d\d/, {from, timeoutMs: STEP_MS});
    const [, mm, ss] = /at (\d\d):(\d\d)/.exec(page.lines[resumed]);
    check('a hidden page keeps the clock, and the puzzle resumes with the pieces home',
      Number(mm) * 60 + Number(ss) >= Math.floor(before) && scene.pieces.find((p) => p.name === piece.name).isHome &&
        scene.collected === 2, `${page.lines[resumed]}; hidden at ${before.toFixed(1)} s`);

    // A reload resumes that puzzle with the piece home.
    from = page.lines.length;
    await page.send('Page.reload', {ignoreCache: false});
    await page.waitForLine(/JSON File saved to storage: |Connection error: /, {from, timeoutMs: STEP_MS});
    scene = await startPuzzle(page, 12, STEP_MS);
    await page.waitForLine(/Resuming the stored game \S+ at \d\d:\d\d/, {from, timeoutMs: STEP_MS});
    check('a reload resumes the puzzle with the piece home', scene.pieces.find((p) => p.name === piece.name).isHome);

    // Phone-shaped screens: the canvas follows the viewport and draws in device pixels; upright,
    // the page asks to turn the phone.
    for (const [width, height, scale] of [[780, 360, 3], [800, 480, 2], [1280, 720, 1], [360, 780, 3]]) {
      await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: scale, mobile: scale > 1});
      const name = `${width}x${height} at ${scale}`;
      const fits = await page.until(`the canvas fills ${name}`, async () => {
        const canvas = await page.evaluate(`[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight]`);
        const s = await probe(page);
        return canvas[0] === width * scale && canvas[1] === height * scale && canvas[2] === width && s &&
          s.screen[0] === width * scale && s.screen[1] === height * scale && s;
      }, {timeoutMs: STEP_MS});
      const upright = height > width;
      if (process.env.JIGSAW_WEB_SHOTS) {
        await page.nextFrame();
        const shot = await page.send('Page.captureScreenshot', {format: 'png'});
        mkdirSync(process.env.JIGSAW_WEB_SHOTS, {recursive: true});
        writeFileSync(join(process.env.JIGSAW_WEB_SHOTS, `puzzle-${width}x${height}@${scale}.png`), Buffer.from(shot.data, 'base64'));
      }
      const asked = await page.evaluate(`getComputedStyle(document.getElementById('turn')).display !== 'none'`);
      // The board and its homes are on screen; the tray may hold pieces scrolled past its ends.
      const onScreen = (p) => p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height;
      const off = fits.pieces.filter((p) => !onScreen(p.home) || p.at.x < 0 || p.at.x > width);
      check(`at ${name} the canvas fills the viewport in device pixels` + (upright ? ' and asks to turn the phone' : ''),
        asked === upright && (upright || off.length === 0),
        asked !== upright ? 'the turn message is ' + (asked ? 'shown' : 'hidden') : `${off.length} pieces or homes off screen`);
    }
    await page.send('Emulation.setDeviceMetricsOverride', {width: 1280, height: 720, deviceScaleFactor: 1, mobile: false});

    // The browser's back action is the game's back key: the puzzle goes back to the menu and
    // the page stays.
    await page.evaluate('history.back()');
    await page.until('back in the menu', async () => (await probe(page))?.scene === 'MainScene', {timeoutMs: STEP_MS});
    check('the browser\'s back action leaves the puzzle for the menu, on the same page',
      (await page.evaluate('location.pathname')) === '/play/');

    // Without the network: the page starts again from its service worker, the kept feed and
    // picture play.
    await page.until('the service worker holds the game', () =>
      page.evaluate('navigator.serviceWorker.ready.then((r) => !!r.active && !!navigator.serviceWorker.controller)'),
    {timeoutMs: STEP_MS});
    await front.stop();
    from = page.lines.length;
    await page.send('Page.reload', {ignoreCache: false});
    await page.waitForLine(/Connection error: /, {from, timeoutMs: STEP_MS});
    scene = await startPuzzle(page, 12, STEP_MS);
    await page.waitForLine(/Resuming the stored game /, {from, timeoutMs: STEP_MS});
    const broken = page.lines.slice(from).filter((l) => /does not decode|Cannot write/.test(l));
    check('offline, the page starts again and the cached category plays', broken.length === 0, broken.join('; '));
    // Another board than the first one played: its template was kept, not only the one used.
    await page.evaluate('history.back()');
    await page.until('back in the menu', async () => (await probe(page))?.scene === 'MainScene', {timeoutMs: STEP_MS});
    await startPuzzle(page, 48, STEP_MS);
    check('offline, a board never played before starts from the kept templates',
      !page.lines.slice(from).some((l) => /Cannot fetch|Cannot open/.test(l)));
    check('no script errors', page.exceptions.length === 0, page.exceptions.join('; '));
  } finally {
    await browser.close();
    await front.stop();
    if (!process.env.JIGSAW_WEB_KEEP) rmSync(prefix, {recursive: true, force: true});
  }
  return 0;
}

let outcome;
try {
  outcome = await main();
} catch (e) {
  if (!e.checked) {
    results.push({name: 'the run', ok: false});
    console.log('FAIL ' + e.message);
  }
}
const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed;
console.log(`${passed} passed, ${failed} failed${outcome === 'skipped' ? ', 1 skipped' : ''}`);
process.exit(failed === 0 ? 0 : 1);
