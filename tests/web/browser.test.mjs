// The page in a real browser: Debian's Chromium, headless, driven by playwright-core, on the built
// page served from 127.0.0.1. Run by scripts/web.sh test:
//
//   node tests/web/browser.test.mjs BUILD_FOLDER
//
// A first visit (a fresh profile): the loading screen, then the main menu; the endless button, the
// help that a first match begins with, closed; the snake steered down, then up, with the arrow keys,
// and boosted with Space; screenshots of the menu and the match checked to be the game's and not
// blank (written to BUILD_FOLDER/screens/); the match's sounds decoded by Web Audio; the frame
// following a resize of the window. Then the sound switched off in the settings panel, the
// page reloaded, and the switch found off. Any page error, console error or failed request fails the
// test. Last, a browser without WebGL gets the page's message instead of the game.
//
// It prints the figures it saw: navigation to the loading screen's first frame, and the frame
// statistics of the match (the program's own, as --stats writes them).
//
// Environment: QUORLA_CHROMIUM, the browser to drive (default /usr/bin/chromium).
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

import { serveFolder } from './serve.mjs';

const buildFolder = resolve(process.argv[2] || 'build-web');
const require = createRequire(join(buildFolder, 'node', 'package.json'));
const { chromium } = require('playwright-core');
const browserPath = process.env.QUORLA_CHROMIUM || '/usr/bin/chromium';
const screens = join(buildFolder, 'screens');
mkdirSync(screens, { recursive: true });

// Tags of the game's nodes the test presses (Classes/menus/*.h).
const kMainMenuInfinite = 8;
const kMainMenuSettings = 3;
const kHelpClose = 11;
const kSettingsSound = 11;
const kSettingsClose = 15;
const seed = Number(process.env.QUORLA_WEB_SEED || 3);

const problems = [];  // page errors, console errors, failed requests: each fails the test
const figures = {};
let step = 'starting';

function say(text) {
  console.log(`browser test: ${text}`);
}

function fail(text) {
  throw new Error(`${step}: ${text}`);
}

function watch(page) {
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()} for ${r.url()}`);
  });
}

// The tree dump, or null while the page is (re)loading and the program is not running yet.
async function tree(page) {
  try {
    return await page.evaluate(() =>
      window.Module && Module.calledRun ? JSON.parse(UTF8ToString(Module._quorla_tree())) : null);
  } catch (e) {
    if (/context was destroyed|navigation/i.test(e.message)) return null;
    throw e;
  }
}

// Every node of the dump with its rectangle in design units, as positions, anchors, sizes and scales
// place it (the game's screens do not rotate what a finger presses).
function placed(dump) {
  const out = [];
  const visit = (node, f, path) => {
    const [px, py] = node.position;
    const [ax, ay] = node.anchor;
    const [w, h] = node.size;
    const [kx, ky] = node.scale || [1, 1];
    const g = {
      sx: f.sx * kx,
      sy: f.sy * ky,
      tx: f.sx * (px - kx * ax * w) + f.tx,
      ty: f.sy * (py - ky * ay * h) + f.ty,
    };
    const here = [...path, node];
    out.push({ node, path: here, x0: g.tx, y0: g.ty, x1: g.sx * w + g.tx, y1: g.sy * h + g.ty });
    for (const c of node.children || []) visit(c, g, here);
  };
  if (dump && dump.scene) visit(dump.scene, { sx: 1, sy: 1, tx: 0, ty: 0 }, []);
  return out;
}

// The first node under a node of class `under` with this class and tag.
function find(dump, under, cls, tag) {
  return placed(dump).find(
    (p) => p.node.class === cls && p.node.tag === tag && p.path.some((a) => a.class === under) && p.node.visible);
}

function running(dump, cls) {
  return placed(dump).some((p) => p.node.class === cls);
}

async function waitFor(page, what, test, seconds = 20) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const dump = await tree(page);
    if (dump && test(dump)) return dump;
    if (Date.now() > until) fail(`no ${what} within ${seconds} s`);
    await page.waitForTimeout(100);
  }
}

// A click at the middle of a placed node, from design units to the page's CSS pixels.
async function press(page, dump, p) {
  const scale = dump.frameSize[0] / dump.visibleSize[0];
  const x = ((p.x0 + p.x1) / 2 - dump.visibleOrigin[0]) * scale;
  const y = dump.frameSize[1] - ((p.y0 + p.y1) / 2 - dump.visibleOrigin[1]) * scale;
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  await page.mouse.click(x / ratio, y / ratio);
}

// What a screenshot shows: distinct colours (16 levels a channel), the share of the commonest one,
// and the mean colour of a rectangle (CSS pixels), decoded by the browser itself.
async function look(page, png, box) {
  return page.evaluate(async ({ b64, box }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4) {
      const k = ((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4);
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    const top = Math.max(...counts.values());
    const mean = [0, 0, 0];
    let n = 0;
    if (box) {
      for (let y = Math.max(0, Math.floor(box.y0)); y < Math.min(c.height, box.y1); ++y) {
        for (let x = Math.max(0, Math.floor(box.x0)); x < Math.min(c.width, box.x1); ++x) {
          const i = 4 * (y * c.width + x);
          mean[0] += px[i];
          mean[1] += px[i + 1];
          mean[2] += px[i + 2];
          ++n;
        }
      }
    }
    return {
      width: c.width,
      height: c.height,
      distinct: counts.size,
      dominantShare: top / (px.length / 4),
      mean: n ? mean.map((v) => v / n) : null,
      pixels: Array.from(px.filter((_, i) => i % 64 === 0)),  // a sample to compare shots by
    };
  }, { b64: png.toString('base64'), box });
}

function cssBox(dump, p) {
  const scale = dump.frameSize[0] / dump.visibleSize[0];
  return {
    x0: (p.x0 - dump.visibleOrigin[0]) * scale,
    x1: (p.x1 - dump.visibleOrigin[0]) * scale,
    y0: dump.frameSize[1] - (p.y1 - dump.visibleOrigin[1]) * scale,
    y1: dump.frameSize[1] - (p.y0 - dump.visibleOrigin[1]) * scale,
  };
}

function notBlank(seen, name) {
  if (seen.distinct < 200 || seen.dominantShare > 0.6) {
    fail(`the ${name} screenshot looks blank: ${seen.distinct} colours, the commonest covers ` +
         `${(100 * seen.dominantShare).toFixed(0)}%`);
  }
}

function playerSnake(dump) {
  const p = placed(dump).find((q) => q.node.class === 'Snake' && q.node.player);
  if (!p) return null;
  const head = (p.node.children || []).find((c) => c.class === 'SnakeNode');
  return { snake: p.node, head: head ? head.position : null };
}

// Holds a key for `seconds`; returns how far the player's head went in the last `measured` seconds
// of it (design units) and in how many ticks, once the snake has had time to turn. `during` sees the
// tree mid-way. A snake lost after the mid-way look still gives the way up to there.
async function hold(page, key, seconds, measured, during) {
  await page.keyboard.down(key);
  await page.waitForTimeout((seconds - measured) * 1000);
  const first = await tree(page);
  const before = playerSnake(first);
  if (!before || !before.head || !first.game.living) fail(`the player's snake is gone while ${key} is held`);
  let last = { dump: first, snake: before };
  for (const part of [0, 1]) {
    await page.waitForTimeout(measured * 500);
    const d = await tree(page);
    if (part === 0 && during) during(d);
    const p = playerSnake(d);
    if (!p || !p.head || !d.game.living) break;
    last = { dump: d, snake: p };
  }
  await page.keyboard.up(key);
  const ticks = last.dump.tick - first.tick;
  if (ticks <= 0) fail(`the player's snake is gone while ${key} is held`);
  return { move: [last.snake.head[0] - before.head[0], last.snake.head[1] - before.head[1]], ticks };
}

async function firstVisit(browser, url, seed) {
  const context = await browser.newContext({ viewport: { width: 1136, height: 640 }, deviceScaleFactor: 1 });
  try {
    await play(await context.newPage(), url, seed);
  } finally {
    await context.close();
  }
}

async function play(page, url, seed) {
  watch(page);

  step = 'loading';
  // A seed of its own: the rivals start where they started when this test was written, away from
  // the player's way down and up (the timing of the keys varies by a few ticks from run to run).
  await page.goto(`${url}?seed=${seed}&lang=en`);
  await page.waitForFunction(() => window.Module && Module.quorlaFirstFrameMs !== null, null, { timeout: 30000 });
  figures.firstFrameMs = await page.evaluate(() => Module.quorlaFirstFrameMs);
  if (await page.isVisible('#loading')) fail('the loading bar is still up after the first frame');

  step = 'main menu';
  let dump = await waitFor(page, 'main menu', (d) => find(d, 'MainMenuScene', 'MyMenuItemImage', kMainMenuInfinite));
  await page.waitForTimeout(1000);  // its buttons come in with an animation
  dump = await tree(page);
  const endless = find(dump, 'MainMenuScene', 'MyMenuItemImage', kMainMenuInfinite);
  const menuShot = await page.screenshot({ path: join(screens, 'menu.png') });
  const menuSeen = await look(page, menuShot, cssBox(dump, endless));
  notBlank(menuSeen, 'menu');
  const [r, g, b] = menuSeen.mean;
  if (!(b > g + 30 && r > g)) fail(`the endless button is not where the game put it (mean colour ${menuSeen.mean})`);
  say(`main menu: ${menuSeen.distinct} colours; the endless button's mean colour ` +
      `${menuSeen.mean.map((v) => v.toFixed(0)).join(',')}`);

  step = 'endless match';
  await press(page, dump, endless);
  dump = await waitFor(page, 'help before the first match', (d) => find(d, 'HelpScene', 'MyMenuItemImage', kHelpClose));
  await page.waitForTimeout(1000);  // the help fades in
  dump = await tree(page);
  await press(page, dump, find(dump, 'HelpScene', 'MyMenuItemImage', kHelpClose));
  dump = await waitFor(page, 'match', (d) => running(d, 'GameScene') && playerSnake(d) && d.game && d.game.living);
  await page.evaluate(() => Module._quorla_stats_reset());
  // The match as it begins, before the keys take the snake anywhere.
  const matchShot = await page.screenshot({ path: join(screens, 'match.png') });
  const shotDump = await tree(page);
  if (!shotDump.game.living || !playerSnake(shotDump)) fail("the player's snake is gone by the match screenshot");
  const matchSeen = await look(page, matchShot, null);
  notBlank(matchSeen, 'match');
  let differing = 0;
  for (let i = 0; i < matchSeen.pixels.length; ++i) {
    if (Math.abs(matchSeen.pixels[i] - menuSeen.pixels[i]) > 24) ++differing;
  }
  if (differing < matchSeen.pixels.length / 4) fail('the match screenshot looks like the menu');
  say(`match: ${matchSeen.distinct} colours, ${(100 * differing / matchSeen.pixels.length).toFixed(0)}% ` +
      'of the sampled pixels differ from the menu');

  // Toward the arena's middle, first up or down, then sideways: the snake starts anywhere, fast,
  // and a straight run meets the edge within seconds. Holds are short for the same reason.
  const world = placed(shotDump).find((p) => p.node.class === 'WorldLayer').node;
  const start = playerSnake(shotDump).head;
  const vertical = start[1] > world.size[1] / 2 ? ['ArrowDown', -1] : ['ArrowUp', 1];
  const sideways = start[0] > world.size[0] / 2 ? ['ArrowLeft', -1] : ['ArrowRight', 1];
  const turned = await hold(page, vertical[0], 0.9, 0.3);
  if (!(turned.move[1] * vertical[1] > 5 * turned.ticks)) {
    fail(`holding ${vertical[0]} did not turn the head that way (it went ${turned.move} in ${turned.ticks} ticks)`);
  }
  const across = await hold(page, sideways[0], 0.9, 0.3);
  if (!(across.move[0] * sideways[1] > 5 * across.ticks)) {
    fail(`holding ${sideways[0]} did not turn the head that way (it went ${across.move} in ${across.ticks} ticks)`);
  }
  figures.match = await page.evaluate(() => JSON.parse(UTF8ToString(Module._quorla_stats())));

  await page.keyboard.down(sideways[0]);
  let speeding = false;
  const boosted = await hold(page, 'Space', 0.35, 0.2, (d) => {
    const p = playerSnake(d);
    speeding = !!(p && p.snake.speeding);
  });
  await page.keyboard.up(sideways[0]);
  if (!speeding) fail('the snake did not speed up while Space was held');
  const speed = (h) => Math.hypot(h.move[0], h.move[1]) / h.ticks;
  if (!(speed(boosted) > 1.2 * speed(across))) {
    fail(`boosted the head went ${speed(boosted).toFixed(1)} units a tick, plain ${speed(across).toFixed(1)}`);
  }
  say(`steering: ${vertical[0]} took the head ${turned.move.map((v) => v.toFixed(0))} in ${turned.ticks} ticks, ` +
      `${sideways[0]} ${across.move.map((v) => v.toFixed(0))} in ${across.ticks}; boosted ` +
      `${speed(boosted).toFixed(1)} units a tick against ${speed(across).toFixed(1)}`);

  step = 'sound';
  // The click on the endless button made the audio context; the match's sounds decode in it.
  const decoded = await page.waitForFunction(() => {
    const a = Module.quorlaAudio;
    const n = Object.values(a.sounds).filter((s) => s.buffer).length;
    return a.ctx && n > 0 ? { state: a.ctx.state, decoded: n } : null;
  }, null, { timeout: 10000 }).then((h) => h.jsonValue(), () => null);
  if (!decoded) fail('no sound was decoded by Web Audio once the match began');
  say(`sound: Web Audio context ${decoded.state}, ${decoded.decoded} sound file(s) decoded`);

  step = 'resize';
  await page.setViewportSize({ width: 960, height: 720 });
  await waitFor(page, 'a frame of the new window size', (d) => d.frameSize[0] === 960 && d.frameSize[1] === 720, 5);
  say('resize: the frame follows the window to 960x720');

  step = 'settings';
  await page.reload();
  dump = await waitFor(page, 'main menu after a reload', (d) => find(d, 'MainMenuScene', 'MyMenuItemImage', kMainMenuSettings));
  await page.waitForTimeout(1000);
  dump = await tree(page);
  await press(page, dump, find(dump, 'MainMenuScene', 'MyMenuItemImage', kMainMenuSettings));
  dump = await waitFor(page, 'settings panel', (d) => find(d, 'SettingLayer', 'MyMenuItemImage', kSettingsSound));
  await page.waitForTimeout(800);  // the panel grows in
  dump = await tree(page);
  const soundTexture = (d) => {
    const p = find(d, 'SettingLayer', 'MyMenuItemImage', kSettingsSound);
    return p && p.node.children && p.node.children[0] ? p.node.children[0].texture : null;
  };
  if (soundTexture(dump) !== 'set_sound_on.png') fail(`a fresh profile's sound switch shows ${soundTexture(dump)}`);
  const syncs = await page.evaluate(() => Module.quorlaStore.syncs);
  await press(page, dump, find(dump, 'SettingLayer', 'MyMenuItemImage', kSettingsSound));
  dump = await waitFor(page, 'sound switched off', (d) => soundTexture(d) === 'set_sound_off.png', 5);
  await page.waitForFunction((n) => Module.quorlaStore.syncs > n && !Module.quorlaStore.busy, syncs, { timeout: 10000 });
  await press(page, dump, find(dump, 'SettingLayer', 'MyMenuItemImage', kSettingsClose));
  await page.waitForTimeout(500);

  step = 'settings after a reload';
  await page.reload();
  dump = await waitFor(page, 'main menu after a reload', (d) => find(d, 'MainMenuScene', 'MyMenuItemImage', kMainMenuSettings));
  await page.waitForTimeout(1000);
  dump = await tree(page);
  await press(page, dump, find(dump, 'MainMenuScene', 'MyMenuItemImage', kMainMenuSettings));
  dump = await waitFor(page, 'settings panel', (d) => find(d, 'SettingLayer', 'MyMenuItemImage', kSettingsSound));
  if (soundTexture(dump) !== 'set_sound_off.png') fail(`after a reload the sound switch shows ${soundTexture(dump)}`);
  say('settings: the sound switched off is still off after a reload');
}

async function withoutWebGL(url) {
  step = 'no WebGL';
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--disable-webgl', '--disable-3d-apis'] });
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    watch(page);
    await page.goto(url);
    await page.waitForSelector('#message', { state: 'visible', timeout: 15000 });
    const text = await page.textContent('#message');
    if (!/WebGL/.test(text)) fail(`the page says "${text}" without naming WebGL`);
    await page.waitForTimeout(500);
    say(`without WebGL the page says: "${text}"`);
  } finally {
    await browser.close();
  }
}

const server = await serveFolder(buildFolder);
const url = `http://127.0.0.1:${server.address().port}/`;
let status = 0;
let browser;
try {
  browser = await chromium.launch({ executablePath: browserPath });
  say(`${browserPath} ${browser.version()}, page at ${url}`);
  // The rivals are quick to kill a snake that does not look where it goes, and the keys' timing
  // varies by a few ticks from run to run: a match lost that way is played again, on a fresh profile
  // with the next seed, four times at most. Every other failure counts at once.
  for (let attempt = 0; ; ++attempt) {
    try {
      await firstVisit(browser, url, seed + attempt);
      break;
    } catch (e) {
      if (attempt === 4 || !/snake is gone/.test(e.message)) throw e;
      say(`seed ${seed + attempt}: ${e.message}; playing again`);
    }
  }
  await withoutWebGL(url);
  if (problems.length) fail(`the page reported:\n  ${problems.join('\n  ')}`);
  const m = figures.match;
  say(`figures: navigation to the loading screen's first frame ${figures.firstFrameMs.toFixed(0)} ms; ` +
      `the match: ${m.frames} frames, ${m.fps.toFixed(1)} fps (median), frame ${m.frame_ms_p50.toFixed(1)} ms ` +
      `median, ${m.frame_ms_p95.toFixed(1)} ms p95, tick ${m.tick_us_p50.toFixed(0)} us median, ` +
      `${m.draw_calls_p50} draw calls, ${m.dropped_ticks} ticks dropped in all`);
  writeFileSync(join(buildFolder, 'browser-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  say('passed');
} catch (e) {
  status = 1;
  console.error(`browser test: FAILED at ${e.message}`);
  if (problems.length && !e.message.includes('the page reported')) {
    console.error(`browser test: the page also reported:\n  ${problems.join('\n  ')}`);
  }
} finally {
  if (browser) await browser.close();
  server.close();
}
process.exit(status);
