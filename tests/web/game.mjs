// Playing the web build as a person would, through the game's scene probe and touch.

// The game's own view of its scene (app/SceneProbe.cpp), in CSS pixels.
export async function probe(page) {
  const text = await page.evaluate(
    `(typeof Module !== 'undefined' && Module.calledRun && Module.ccall) ? Module.ccall('JigsawProbe', 'string', [], []) : ''`);
  if (!text) return null;
  const scene = JSON.parse(text);
  if (!scene.screen) return null;
  const scale = scene.screen[0] / (await page.evaluate('innerWidth'));
  const css = (p) => ({x: p[0] / scale, y: p[1] / scale});
  for (const b of scene.buttons) b.at = css(b.at);
  for (const piece of scene.pieces) {
    piece.at = css(piece.at);
    piece.home = css(piece.home);
  }
  return scene;
}

export async function touchPath(page, points) {
  const [first, ...rest] = points;
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: first.x, y: first.y, id: 1}]});
  await page.nextFrame();
  for (const p of rest) {
    await page.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: p.x, y: p.y, id: 1}]});
    await page.nextFrame();
  }
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await page.nextFrame();
}

export const tap = (page, at) => touchPath(page, [at]);

// Taps a button once it is on screen and at rest (dialogs slide in).
export async function tapButton(page, name, timeoutMs) {
  // At rest: where it was at the last look a frame or more ago (game time moved on), or the
  // game's loop resting (its time standing for 300 ms, which no moving thing allows).
  let last = null;
  const size = await page.evaluate('[innerWidth, innerHeight]');
  const button = await page.until(`the ${name} button at rest on screen`, async () => {
    const scene = await probe(page);
    const b = scene && scene.buttons.find((x) => x.name === name && x.interactable);
    if (!b) return (last = null);
    const shown = b.at.x > 0 && b.at.y > 0 && b.at.x < size[0] && b.at.y < size[1];
    const same = last && Math.abs(last.x - b.at.x) < 0.5 && Math.abs(last.y - b.at.y) < 0.5;
    const resting = last && scene.time === last.time && Date.now() - last.seen >= 300;
    const still = shown && same && (scene.time > last.time || resting);
    if (!same || scene.time !== last.time) last = {...b.at, time: scene.time, seen: Date.now()};
    return still && b;
  }, {timeoutMs});
  if (process.env.JIGSAW_WEB_VERBOSE) console.log(`  tap ${name} at ${JSON.stringify(button.at)}`);
  await tap(page, button.at);
}

// Play, then the piece count: the puzzle scene with its pieces laid out. Play refuses while
// the chosen picture is still on its way (the message dialog says so): then the message is
// closed and Play tapped again.
export async function startPuzzle(page, size, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    await tapButton(page, 'Play', Math.max(1000, end - Date.now()));
    try {
      await tapButton(page, 'Size ' + size, Math.min(5000, Math.max(1000, end - Date.now())));
      break;
    } catch (e) {
      if (Date.now() >= end) throw e;
      await tapButton(page, 'Connection OK', 3000).catch(() => {});
    }
  }
  return page.until(`the ${size}-piece puzzle`, async () => {
    const scene = await probe(page);
    return scene && scene.scene === 'GameScene' && scene.pieces.length === size && scene;
  }, {timeoutMs});
}

