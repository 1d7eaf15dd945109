'use strict';
// The browser build in Debian's headless Chromium, driven over the DevTools protocol: the page at a
// phone's size with touch, the first frame's pixels, start and a way laid by real touch events,
// warriors, level 1 won, the save surviving a hidden tab and a reload, a start with the network gone,
// the pages for bad input (no WebGL 2, no IndexedDB, a bundle cut short, a corrupt save), and a match
// recorded in the page and replayed by the native command-line tool to the same outcome and state; two tabs
// of one profile and their one saver, the options a link may carry, a notch, a new build behind a plain
// static server, a bundle cut in transit.
//   node browser_test.js PAGE-FOLDER [--out FOLDER] [--sim NATIVE-SIM] [--figures]
// The game is read through window.waybound.state (web/page.js). Screenshots go to --out.
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../scripts/serve-web.js');

const kChromium = process.env.WB_CHROMIUM || '/usr/bin/chromium';
const kPhone = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const kBootTimeout = 90000;
const kWinTimeout = 240000;

const args = process.argv.slice(2);
const pageFolder = args[0];
const outAt = args.indexOf('--out');
const outFolder = outAt >= 0 ? args[outAt + 1] : path.join(os.tmpdir(), 'waybound-web-test');
if (!pageFolder || !fs.existsSync(path.join(pageFolder, 'index.html'))) {
  console.error('browser_test: no page in ' + pageFolder + ' (build it: scripts/web.sh --build-only)');
  process.exit(2);
}
fs.mkdirSync(outFolder, { recursive: true });
const simAt = args.indexOf('--sim');
const simBinary = simAt >= 0 ? args[simAt + 1] : null;

let failures = 0;
function check(what, ok, detail) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (detail !== undefined ? ' (' + detail + ')' : ''));
  if (!ok) failures++;
  return ok;
}

// The screenshot's pixels: PNG from Chromium is 8-bit RGB or RGBA, not interlaced.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[data[9]];
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

// Pixels passing a colour test inside a rectangle of CSS pixels.
function countPixels(image, scale, rect, test) {
  let n = 0;
  const x0 = Math.max(0, Math.floor(rect.x * scale)), x1 = Math.min(image.width, Math.ceil((rect.x + rect.w) * scale));
  const y0 = Math.max(0, Math.floor(rect.y * scale)), y1 = Math.min(image.height, Math.ceil((rect.y + rect.h) * scale));
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * image.width + x) * image.channels;
      if (test(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2])) ++n;
    }
  return n;
}

const kColourTests = {
  Grass: (r, g, b) => g > r + 15 && g > b + 25 && g < 200,
  Blue: (r, g, b) => b > r + 70 && b > g + 25,
  Red: (r, g, b) => r > g + 80 && r > b + 80,
  Light: (r, g, b) => r > 200 && g > 200 && b > 200,
  ButtonGreen: (r, g, b) => g > 150 && g > r + 60 && g > b + 40,
  ButtonSlate: (r, g, b) => b > 130 && b > r + 30 && b > g + 20 && r > 60 && g > 70,
};

// The box of the pixels passing a colour test inside a rectangle of CSS pixels, in CSS pixels; null
// when none pass.
function drawnBox(image, scale, rect, test) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let y = Math.max(0, Math.floor(rect.y * scale)); y < Math.min(image.height, Math.ceil((rect.y + rect.h) * scale)); ++y)
    for (let x = Math.max(0, Math.floor(rect.x * scale)); x < Math.min(image.width, Math.ceil((rect.x + rect.w) * scale)); ++x) {
      const i = (y * image.width + x) * image.channels;
      if (!test(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2])) continue;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + 1); y1 = Math.max(y1, y + 1);
    }
  return x1 < 0 ? null : { x: x0 / scale, y: y0 / scale, w: (x1 - x0) / scale, h: (y1 - y0) / scale };
}

function around(point, half) {
  return { x: point.x - half, y: point.y - half, w: 2 * half, h: 2 * half };
}

async function shot(page, name) {
  const file = path.join(outFolder, name + '.png');
  const buffer = Buffer.from(await page.screenshot({ path: file }));
  return decodePng(buffer);
}

const state = (page) => page.evaluate(() => window.waybound && window.waybound.state);

async function waitState(page, what, test, timeout) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeout) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  check(what, false, 'timed out after ' + timeout + ' ms; last state ' + JSON.stringify(last && { ...last, buildings: undefined }));
  throw new Error('stopped: ' + what);
}

// Windows ignore presses for 0.3 s after they open; a player's tap comes later than that too.
const kWindowSettle = 400;
async function tap(page, rect) {
  await new Promise((r) => setTimeout(r, kWindowSettle));
  await page.touchscreen.tap(rect.x + rect.w / 2, rect.y + rect.h / 2);
}

// A way: one finger from a building to another in small steps, as a player drags it.
async function drag(page, from, to) {
  const steps = 12;
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    await new Promise((r) => setTimeout(r, 30));
  }
  await page.touchscreen.touchEnd();
}

// Hides the page the way a phone does when the player switches away (the window is minimised), then
// shows it again.
async function hideAndShow(page) {
  const cdp = await page.createCDPSession();
  const { windowId } = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
  await new Promise((r) => setTimeout(r, 500));
  const hidden = await page.evaluate(() => document.visibilityState);
  const whileHidden = await state(page);
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  await cdp.detach();
  return { hidden, whileHidden };
}

// The save as IndexedDB holds it (read from a page of the site): the record, or null.
function readSave(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/data');
    open.onsuccess = () => {
      if (!open.result.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/SaveData/GameData.json');
      get.onsuccess = () => {
        try {
          resolve(get.result ? JSON.parse(new TextDecoder().decode(get.result.contents)) : null);
        } catch {
          resolve('unreadable');
        }
      };
      get.onerror = () => resolve(null);
    };
    open.onerror = () => resolve(null);
  }));
}

// Writes a save record into IndexedDB as another tab's game would have.
function writeSave(page, text) {
  return page.evaluate((contents) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const when = new Date();
      store.put({ timestamp: when, mode: 16877 }, '/data/SaveData');
      store.put({ timestamp: when, mode: 33206, contents: new TextEncoder().encode(contents) }, '/data/SaveData/GameData.json');
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  }), text);
}

const record = (s) => s && s !== 'unreadable' ? s.CurrentLevelNum + '/' + s.Coin : String(s);
const noticeText = (page) => page.$eval('#notice', (e) => e.textContent);

function newContextPage(browser) {
  return browser.createBrowserContext().then(async (context) => {
    const page = await context.newPage();
    await page.emulate({ viewport: kPhone, userAgent: await browser.userAgent() });
    watchConsole(page);
    return page;
  });
}

// Every page's console, so a failure shows what the game said before it.
const consoleTail = [];
function watchConsole(page, lines = []) {
  const keep = (text) => {
    lines.push(text);
    consoleTail.push(text);
    if (consoleTail.length > 40) consoleTail.shift();
  };
  page.on('console', (m) => keep(m.text()));
  page.on('pageerror', (e) => keep('pageerror: ' + e.message));
}

async function playthrough(browser, url, figures) {
  const page = await newContextPage(browser);
  const lines = [];
  watchConsole(page, lines);
  // An older tab of the same browser profile, open before this one and left at its start window.
  const older = await page.browserContext().newPage();
  await older.emulate({ viewport: kPhone, userAgent: await browser.userAgent() });
  const olderLines = [];
  watchConsole(older, olderLines);
  await older.goto(url);
  await waitState(older, 'the older tab starts', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
  check('the first tab takes the save lock', await older.evaluate(() => window.waybound.saveLock) === 'held');
  // Headless Chromium has no vibrator: count what the game asks of the interface.
  await page.evaluateOnNewDocument(() => {
    window.wbVibrations = [];
    Object.defineProperty(navigator, 'vibrate', { value: (ms) => { window.wbVibrations.push(ms); return true; } });
  });
  // Only the tab in front gets frames.
  await page.bringToFront();
  const begin = Date.now();
  await page.goto(url);
  const first = await waitState(page, 'the game draws its first frame', (s) => s.frame >= 1, kBootTimeout);
  figures.firstFrameMs = Date.now() - begin;
  check('the newer tab saves', await page.evaluate(() => window.waybound.saveLock) === 'held');
  await waitState(older, 'the older tab plays on', (s) => s.frame >= 20, 5000);
  const lostSaying = () => olderLines.filter((l) => l.includes('opened in another tab')).length;
  check('the older tab says once that it plays on unsaved', lostSaying() === 1 &&
        await older.evaluate(() => window.waybound.saving === false), lostSaying() + ' times');
  check('the first frame is drawn', true, figures.firstFrameMs + ' ms after navigation');
  check('the canvas is drawn at the device pixel ratio', first.width === kPhone.width * 2 && first.height === kPhone.height * 2,
        first.width + ' x ' + first.height);

  const ready = await waitState(page, 'the start window shows', (s) => s.frame >= 20 && s.buttons.BtnStart && s.levelLabel, kBootTimeout);
  const image = await shot(page, 'web-start');
  const scale = image.width / kPhone.width;
  const everything = { x: 0, y: 0, w: kPhone.width, h: kPhone.height };
  const grass = countPixels(image, scale, everything, kColourTests.Grass);
  check('ground colour fills the field', grass > (image.width * image.height) / 4, grass + ' pixels');
  const label = countPixels(image, scale, ready.levelLabel, kColourTests.Light);
  check('the level label is written', label > 60, label + ' light pixels');
  const button = countPixels(image, scale, ready.buttons.BtnStart, kColourTests.ButtonGreen);
  check('the start button is drawn', button > ready.buttons.BtnStart.w * ready.buttons.BtnStart.h, button + ' green pixels');

  // The settings: each switch flips by touch; the first touch has let the sound start.
  await tap(page, ready.buttons.BtnSetup);
  const setup = await waitState(page, 'the settings window opens', (s) => s.buttons['Music/Switch'] && s.buttons.BtnClose, 10000);
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  check('sound plays after the first touch', audio === 'running', audio);
  for (const [button, key] of [['Music/Switch', 'music'], ['Sound/Switch', 'sound'], ['Vibra/Switch', 'vibration']]) {
    const before = (await state(page)).settings[key];
    await tap(page, setup.buttons[button]);
    const flipped = await waitState(page, button + ' flips ' + key, (s) => s.settings[key] === !before, 5000);
    await tap(page, setup.buttons[button]);
    await waitState(page, button + ' flips ' + key + ' back', (s) => s.settings[key] === before, 5000);
    check('the ' + key + ' switch flips by touch', flipped.settings[key] === !before);
  }
  await shot(page, 'web-settings');
  await tap(page, setup.buttons.BtnClose);
  await waitState(page, 'the settings window closes', (s) => s.buttons.BtnStart && !s.buttons.BtnClose, 10000);

  await tap(page, ready.buttons.BtnStart);
  const playing = await waitState(page, 'a tap on start starts the match', (s) => !s.buttons.BtnStart, 20000);
  // The start window's plates stand over the field; in play every building shows its owner's colour.
  const playImage = await shot(page, 'web-play');
  for (const [i, b] of playing.buildings.entries()) {
    const n = countPixels(playImage, scale, around(b, 30), kColourTests[b.color] || (() => false));
    check('building ' + i + ' shows its owner\'s colour (' + b.color + ')', n > 80, n + ' pixels');
  }
  const mine = playing.buildings.filter((b) => b.color === 'Blue');
  const target = playing.buildings.find((b) => b.color === 'Red');
  check('level 1 has a blue house and a red target', mine.length > 0 && !!target);
  // A fresh browser is a new device: the coach's fingertip shows the first drag, and the drag is made
  // with it showing.
  check('the coach shows the first drag', playing.coach === 'drag', playing.coach);
  for (const house of mine) await drag(page, house, target);
  const coached = await waitState(page, 'the coach\'s first card follows the first way', (s) => s.coach === 'strength', 10000);
  const card = coached.buttons.Card, restart = coached.buttons.BtnRestart;
  const apart = (a, b) => a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  check('the card leaves the window\'s buttons free', !!card && !!restart && apart(card, restart), JSON.stringify([card, restart]));
  await shot(page, 'web-coach-card');
  const walking = await waitState(page, 'warriors walk along the way', (s) => s.warriors > 0, 30000);
  check('warriors spawn after the way is laid by touch', walking.warriors > 0, walking.warriors + ' warriors');
  await shot(page, 'web-way');

  // A hidden tab pauses the match and saves.
  const { hidden, whileHidden } = await hideAndShow(page);
  check('the page is hidden', hidden === 'hidden', hidden);
  check('the match pauses while the tab is hidden', whileHidden && whileHidden.paused === true);
  await waitState(page, 'the match goes on when the tab is shown again', (s) => !s.paused, 10000);

  // Storage full from here to the win's first pause: IndexedDB refuses every write as a full disk does.
  const beforeFull = await readSave(page);
  check('a whole save is in IndexedDB before the storage fills', !!beforeFull && beforeFull !== 'unreadable', record(beforeFull));
  await page.evaluate(() => {
    window.wbPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  const won = await waitState(page, 'level 1 is won', (s) => !!s.buttons.BtnNext, kWinTimeout);
  await shot(page, 'web-won');
  const vibrations = await page.evaluate(() => window.wbVibrations.length);
  check('the game vibrates through the browser', vibrations > 0, vibrations + ' pulses');
  await tap(page, won.buttons.BtnNext);
  const next = await waitState(page, 'the win window grants its coins', (s) => s.coins >= 50 && s.buttons.BtnStart, 30000);
  check('the next level is 2 with 50 coins', next.level === 2 && next.coins === 50, 'level ' + next.level + ', coins ' + next.coins);
  const full = await hideAndShow(page);
  check('hidden with the storage full: paused', full.whileHidden && full.whileHidden.paused === true);
  await new Promise((r) => setTimeout(r, 1000));
  const refused = () => lines.filter((l) => l.includes('could not be saved')).length;
  check('a refused write is said once', refused() === 1, refused() + ' times');
  const fullNotice = await noticeText(page);
  check('the page says the progress could not be saved and the last save is kept', /could not be saved.*last save is kept/.test(fullNotice), fullNotice);
  check('the storage full keeps the last whole save', record(await readSave(page)) === record(beforeFull), record(await readSave(page)));
  await hideAndShow(page);  // a second refused write says nothing more
  const goesOn = await waitState(page, 'the game goes on with the storage full', (s) => !s.paused && s.buttons.BtnStart, 10000);
  check('the game goes on with its progress in memory', goesOn.level === 2 && goesOn.coins === 50 && refused() === 1,
        'level ' + goesOn.level + ', coins ' + goesOn.coins + ', said ' + refused() + ' times');
  await page.evaluate(() => { IDBObjectStore.prototype.put = window.wbPut; });
  // Room again: the next pause carries the progress over.
  const again = await hideAndShow(page);
  check('hidden again: paused and saved', again.whileHidden && again.whileHidden.paused === true);
  // The IndexedDB write runs after the hide; give it a moment before the page goes.
  let saved = null;
  for (const until = Date.now() + 10000; Date.now() < until && record(saved) !== '2/50';) {
    saved = await readSave(page);
    await new Promise((r) => setTimeout(r, 100));
  }
  check('the save reached IndexedDB', record(saved) === '2/50', record(saved));

  // The older tab, still at level 1, never writes over the newer tab's progress: not when it is hidden
  // and shown, nor when it is reloaded (it then reads that progress and saves from there), nor closed.
  const olderHidden = await hideAndShow(older);
  check('the older tab is hidden and shown', olderHidden.hidden === 'hidden');
  await new Promise((r) => setTimeout(r, 1000));
  check('the older tab hidden and shown leaves the newer progress', record(await readSave(page)) === '2/50', record(await readSave(page)));
  await older.bringToFront();
  await older.reload();
  const olderAgain = await waitState(older, 'the older tab reloads', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
  check('the older tab reloaded continues from the newer progress', olderAgain.level === 2 && olderAgain.coins === 50,
        'level ' + olderAgain.level + ', coins ' + olderAgain.coins);
  await hideAndShow(older);
  await new Promise((r) => setTimeout(r, 1000));
  check('the reloaded tab hidden leaves the progress', record(await readSave(page)) === '2/50', record(await readSave(page)));
  await older.close();
  await page.bringToFront();
  await new Promise((r) => setTimeout(r, 500));
  check('the older tab closed leaves the progress', record(await readSave(page)) === '2/50', record(await readSave(page)));
  const takenOver = lines.filter((l) => l.includes('opened in another tab')).length;
  check('the newer tab says once that the reloaded one saves now', takenOver === 1, takenOver + ' times');

  await page.reload();
  const reloaded = await waitState(page, 'the reloaded game starts', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
  check('the reloaded tab saves again', await page.evaluate(() => window.waybound.saveLock) === 'held');
  check('a reload continues at the saved level with the saved coins', reloaded.level === 2 && reloaded.coins === 50,
        'level ' + reloaded.level + ', coins ' + reloaded.coins);
  await shot(page, 'web-reloaded');

  // Turned on its side and back: the drawing buffer follows the viewport.
  await page.setViewport({ ...kPhone, width: kPhone.height, height: kPhone.width });
  const turned = await waitState(page, 'the canvas follows a rotation', (s) => s.width === kPhone.height * 2, 10000);
  check('the canvas follows a rotation', turned.height === kPhone.width * 2, turned.width + ' x ' + turned.height);
  await page.setViewport(kPhone);
  await waitState(page, 'the canvas follows the rotation back', (s) => s.width === kPhone.width * 2, 10000);
  return page;
}

// Options from a link never reach the save: those that could are ignored and named on the page; the
// tests' own hooks work only on a test page, which keeps its save in memory. The save is 2/50 here.
async function linkOptions(page, url) {
  const cases = [
    { query: '?arg=--level&arg=1', level: 2, ignored: '--level' },
    { query: '?arg=--record&arg=/data/SaveData/GameData.json&arg=--stats', level: 2, ignored: '--record' },
    { query: '?arg=--level-file&arg=/levels/WarriorStress.json', level: 2, ignored: '--level-file' },
    { query: '?arg=--msaa&arg=2&arg=--stats', level: 2, ignored: null, log: /SwiftShader.*, [2-8]x MSAA/ },
    { query: '', level: 2, ignored: null, log: /SwiftShader.*, no MSAA/ },
    { query: '?test=1&arg=--level&arg=3', level: 3, ignored: null, test: true },
  ];
  for (const c of cases) {
    const lines = [];
    watchConsole(page, lines);
    await page.goto(url + c.query);
    const s = await waitState(page, c.query + ': the game starts', (t) => t.frame >= 20 && t.buttons.BtnStart, kBootTimeout);
    check(c.query + ': plays level ' + c.level, s.level === c.level, 'level ' + s.level);
    const notice = await noticeText(page);
    if (c.log) {
      const line = lines.find((l) => l.startsWith('SdlPlatform:'));
      check((c.query || 'no options') + ': software GL is told apart: MSAA only when asked', c.log.test(line || ''), line);
    }
    if (c.ignored) check(c.query + ': the page names the ignored option', notice.includes(c.ignored), notice);
    else check(c.query + ': nothing is ignored', !/ignored/.test(notice), notice);
    check(c.query + (c.test ? ': a test page keeps no save' : ': the page saves'),
          await page.evaluate(() => window.waybound.saving) === !c.test);
    await hideAndShow(page);
    await new Promise((r) => setTimeout(r, 700));
    check(c.query + ': the save is untouched', record(await readSave(page)) === '2/50', record(await readSave(page)));
    page.removeAllListeners('console');
  }
  watchConsole(page);
  await page.goto(url);
  await waitState(page, 'the game starts again without options', (t) => t.frame >= 20 && t.buttons.BtnStart, kBootTimeout);
}

async function offline(page, server) {
  const controlled = await page.evaluate(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller));
  check('the service worker controls the page', controlled);
  await new Promise((r) => server.close(r));
  await page.setOfflineMode(true);
  await page.reload();
  const s = await waitState(page, 'the game starts with the network gone', (t) => t.frame >= 20, kBootTimeout);
  check('offline start keeps the saved level', s.level === 2, 'level ' + s.level);
  await shot(page, 'web-offline');
}

async function badInput(browser, url) {
  // No WebGL 2: a message, not a blank canvas.
  {
    const page = await newContextPage(browser);
    await page.evaluateOnNewDocument(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
      };
    });
    await page.goto(url);
    const text = await page.$eval('#message', (e) => e.textContent);
    check('without WebGL 2 the page says so', /WebGL 2/.test(text), text);
    await shot(page, 'web-no-webgl2');
    await page.browserContext().close();
  }
  // No IndexedDB (private browsing): plays unsaved and says so once.
  {
    const page = await newContextPage(browser);
    const lines = [];
    watchConsole(page, lines);
    await page.evaluateOnNewDocument(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
    await page.goto(url);
    const s = await waitState(page, 'without IndexedDB the game still starts', (t) => t.frame >= 20, kBootTimeout);
    await tap(page, s.buttons.BtnStart);
    await waitState(page, 'without IndexedDB the match starts', (t) => !t.buttons.BtnStart, 20000);
    await hideAndShow(page);
    const said = lines.filter((l) => l.includes('progress is not saved')).length;
    check('without IndexedDB the page says once that progress is not saved', said === 1, said + ' times');
    const notice = await page.$eval('#notice', (e) => getComputedStyle(e).display !== 'none' && e.textContent);
    check('the notice is on the page', !!notice && /unsaved/.test(notice), notice);
    await shot(page, 'web-no-indexeddb');
    await page.browserContext().close();
  }
  // A bundle cut short: a message and a retry button, no game; the retry then starts it.
  {
    const page = await newContextPage(browser);
    await page.setRequestInterception(true);
    let cut = true;
    page.on('request', (request) => {
      if (cut && new URL(request.url()).pathname.endsWith('/waybound.data')) {
        cut = false;
        fetch(request.url()).then((r) => r.arrayBuffer()).then((data) => {
          const half = Buffer.from(data).subarray(0, data.byteLength >> 1);
          request.respond({ status: 200, contentType: 'application/octet-stream', body: half });
        });
      } else {
        request.continue();
      }
    });
    await page.goto(url);
    await page.waitForSelector('#retry', { visible: true, timeout: 30000 });
    const text = await page.$eval('#message', (e) => e.textContent);
    check('a bundle cut short is reported', /cut short/.test(text), text);
    const started = await state(page);
    check('no half-started game after a short bundle', started === null);
    await shot(page, 'web-bundle-cut');
    await page.click('#retry');
    await waitState(page, 'the retry starts the game', (t) => t.frame >= 20, kBootTimeout);
    await page.browserContext().close();
  }
  // A corrupt save: kept aside and reported as on the desktop; play starts from the defaults.
  {
    const page = await newContextPage(browser);
    const lines = [];
    watchConsole(page, lines);
    await page.goto(url);
    await waitState(page, 'the game starts before the save is spoilt', (t) => t.frame >= 5, kBootTimeout);
    // Spoilt from a page of the same site without the game, once the game's own quit save has landed.
    await page.goto(new URL('manifest.webmanifest', url).href);
    await new Promise((r) => setTimeout(r, 1000));
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onsuccess = () => {
        const tx = open.result.transaction('FILE_DATA', 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        store.put({ timestamp: new Date(), mode: 16877 }, '/data/SaveData');
        store.put({ timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode('{"CurrentLevelNum":') },
                  '/data/SaveData/GameData.json');
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      };
      open.onerror = () => reject(open.error);
    }));
    await page.goto(url);
    const s = await waitState(page, 'the game starts over a corrupt save', (t) => t.frame >= 20, kBootTimeout);
    const report = lines.find((l) => l.includes('GameData.json') && l.includes('kept as GameData.json.broken-'));
    check('the corrupt save is reported and kept aside', !!report, report);
    check('the game starts from the defaults', s.level === 1 && s.coins === 0, 'level ' + s.level + ', coins ' + s.coins);
    const notice = await noticeText(page);
    check('the page says the save could not be read', notice.includes('Your saved progress could not be read; it was kept aside'), notice);
    const told = lines.filter((l) => l.includes('could not be read; it was kept aside')).length;
    check('the page says it once', told === 1, told + ' times');
    await page.browserContext().close();
  }
  // A browser without the Web Locks API: the game saves as before and says once that a second tab could
  // overwrite; a tab shown again whose progress did not change writes nothing over another tab's save.
  {
    const page = await newContextPage(browser);
    const lines = [];
    watchConsole(page, lines);
    await page.evaluateOnNewDocument(() => { Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }); });
    await page.goto(new URL('manifest.webmanifest', url).href);
    await writeSave(page, '{"CurrentLevelNum":3,"Coin":100}');
    await page.goto(url);
    const s = await waitState(page, 'without Web Locks the game starts', (t) => t.frame >= 20 && t.buttons.BtnStart, kBootTimeout);
    check('without Web Locks the save is read', s.level === 3 && s.coins === 100, 'level ' + s.level + ', coins ' + s.coins);
    const warned = lines.filter((l) => l.includes('could overwrite')).length;
    check('without Web Locks the page says once that a second tab could overwrite', warned === 1, warned + ' times');
    check('without Web Locks the page saves', await page.evaluate(() => window.waybound.saving && window.waybound.saveLock === 'none'));
    await writeSave(page, '{"CurrentLevelNum":4,"Coin":150}');  // another tab's newer progress
    await hideAndShow(page);
    await new Promise((r) => setTimeout(r, 1000));
    check('a tab shown again with unchanged progress writes nothing', record(await readSave(page)) === '4/150', record(await readSave(page)));
    await page.browserContext().close();
  }
}

// A short match played by touch in a test page asked to record (?test=1&arg=--record&arg=FILE), a way laid with the
// phone turned before it turns back: the page hands out
// the recording, and the native sim replays it to the outcome and state hash the page's game had when
// the recording was read, through the pointer events the page's frames saw.
async function recordedMatch(browser, url) {
  const page = await newContextPage(browser);
  await page.goto(url + '?test=1&arg=--record&arg=/tmp/match.jsonl');
  const ready = await waitState(page, 'the recording game shows its start window', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
  await tap(page, ready.buttons.BtnStart);
  const playing = await waitState(page, 'the recorded match starts', (s) => !s.buttons.BtnStart && s.buildings.length > 0, 20000);
  const house = playing.buildings.find((b) => b.color === 'Blue');
  const target = playing.buildings.find((b) => b.color === 'Red');
  check('the recorded level has a blue house and a red target', !!house && !!target);
  await drag(page, house, target);
  await waitState(page, 'warriors walk in the recorded match', (s) => s.warriors > 0, 30000);
  // The phone turns: the replay follows the screen.
  await page.setViewport({ ...kPhone, width: kPhone.height, height: kPhone.width });
  const turned = await waitState(page, 'the recorded match follows a rotation', (s) => s.width === kPhone.height * 2, 10000);
  // The turned page draws the whole field, the buildings where it says they are.
  const turnedImage = await shot(page, 'web-turned');
  const turnedScale = turnedImage.width / kPhone.height;
  check('the turned page is landscape', turnedImage.width > turnedImage.height, turnedImage.width + ' x ' + turnedImage.height);
  const turnedGrass = countPixels(turnedImage, turnedScale, { x: 0, y: 0, w: kPhone.height, h: kPhone.width }, kColourTests.Grass);
  check('ground colour fills the turned field', turnedGrass > (turnedImage.width * turnedImage.height) / 4, turnedGrass + ' pixels');
  // Grass to both edges of the turned view, no sky beside the field.
  for (const [side, x] of [['left', 0], ['right', kPhone.height - 40]]) {
    const strip = { x, y: 80, w: 40, h: kPhone.width - 80 };
    const grass = countPixels(turnedImage, turnedScale, strip, kColourTests.Grass);
    const all = strip.w * strip.h * turnedScale * turnedScale;
    check('the turned field reaches the ' + side + ' edge', grass > 0.9 * all, Math.round((100 * grass) / all) + '% grass');
  }
  for (const b of turned.buildings.filter((b) => b.color === 'Blue' || b.color === 'Red')) {
    const n = countPixels(turnedImage, turnedScale, around(b, 30), kColourTests[b.color]);
    check('the turned page shows a ' + b.color + ' building where it says', n > 80, n + ' pixels at ' + Math.round(b.x) + ', ' + Math.round(b.y));
  }
  // A way laid by touch while turned: the replay's touches land on the same buildings only on the
  // turned screen.
  const second = turned.buildings.filter((b) => b.color === 'Blue')[1];
  const turnedTarget = turned.buildings.find((b) => b.color === 'Red');
  if (check('the turned level has a second blue house and the red target', !!second && !!turnedTarget)) {
    await drag(page, second, turnedTarget);
    await new Promise((r) => setTimeout(r, 300));
  }
  await page.setViewport(kPhone);
  await waitState(page, 'the recorded match follows the rotation back', (s) => s.width === kPhone.width * 2, 10000);
  const recording = await page.evaluate(() => window.waybound.recording);
  await page.browserContext().close();
  const lines = typeof recording === 'string' ? recording.trim().split('\n') : [];
  check('the page hands out the recording from the game\'s first frame',
        lines.length > 2 && lines[0].startsWith('{"seed":1,"boot":{"level":1,"screen":[' + kPhone.width * 2 + ',' + kPhone.height * 2 + ']'),
        lines[0]);
  check('the recording ends with the outcome and the state hash', lines.length > 0 && /"end":\{"outcome":"none","stateHash":"[0-9a-f]{16}"\}/.test(lines[lines.length - 1]),
        lines[lines.length - 1]);
  check('the recording holds the touches as screen points', lines.some((l) => l.includes('"press":{"screen":[')));
  check('the recording holds the turned screen', lines.some((l) => l.includes('"screen":[' + kPhone.height * 2 + ',' + kPhone.width * 2 + ']}')));
  const file = path.join(outFolder, 'web-match.jsonl');
  fs.writeFileSync(file, recording || '');
  if (!check('the native sim is there to replay the recording', !!simBinary && fs.existsSync(simBinary), simBinary || 'no --sim'))
    return;
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-web-replay-'));
  const trace = path.join(outFolder, 'web-match-trace.jsonl');
  const run = spawnSync(simBinary, ['play', '--script', file, '--trace', trace, '--data-dir', data], { encoding: 'utf8' });
  fs.rmSync(data, { recursive: true, force: true });
  check('the native sim replays the browser\'s match to its outcome and state hash', run.status === 0,
        (run.stderr || '').trim().split('\n').pop() + ' ' + (run.stdout || '').trim().slice(0, 200));
  const laid = fs.existsSync(trace) ? fs.readFileSync(trace, 'utf8').split('\n').filter((l) => l.includes('"event":"way_laid"') && l.includes('"owner":"Blue"')) : [];
  check('the replay lays the two ways the touches laid, the second on the turned screen', laid.length === 2, laid.join(' '));
}

// A phone with a notch and a home bar (insets set through the page's inset variables, 48 px at the top,
// 34 px at the bottom): the start window's buttons and the match's top bar (level caption, Restart) sit
// inside the safe area, the caption's pixels below the notch.
async function notch(browser, url) {
  const kTop = 48, kBottom = 34;
  const page = await newContextPage(browser);
  await page.evaluateOnNewDocument((top, bottom) => {
    document.addEventListener('DOMContentLoaded', () => {
      document.documentElement.style.setProperty('--wb-safe-top', top + 'px');
      document.documentElement.style.setProperty('--wb-safe-bottom', bottom + 'px');
    });
  }, kTop, kBottom);
  await page.goto(url + '?test=1');
  const ready = await waitState(page, 'the notched page starts', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
  const scale = ready.width / kPhone.width;
  check('the game reads the insets as its safe area', ready.safeArea[1] === kBottom * scale &&
        ready.safeArea[3] === ready.height - (kTop + kBottom) * scale, JSON.stringify(ready.safeArea));
  const inside = (b) => b.y >= kTop && b.y + b.h <= kPhone.height - kBottom;
  for (const name of ['BtnStart', 'BtnSetup']) {
    const b = ready.buttons[name];
    check(name + ' is clear of the notch and the home bar', inside(b), JSON.stringify(b));
  }
  await shot(page, 'web-notch-start');
  await tap(page, ready.buttons.BtnStart);
  const playing = await waitState(page, 'the notched match starts', (s) => !s.buttons.BtnStart && s.buttons.BtnRestart, 20000);
  const restart = playing.buttons.BtnRestart;
  check('Restart is below the notch', restart.y >= kTop && inside(restart), JSON.stringify(restart));
  check('Restart is at least 44 CSS px', restart.w >= 44 && restart.h >= 44, restart.w.toFixed(1) + ' x ' + restart.h.toFixed(1));
  await new Promise((r) => setTimeout(r, 600));  // the caption's plate pops in
  const image = await shot(page, 'web-notch-play');
  const band = (y, h) => countPixels(image, scale, { x: 110, y, w: 192, h }, kColourTests.Light);
  const underNotch = band(0, kTop), belowNotch = band(kTop, 60);
  check('the level caption is written below the notch, none of it under', underNotch < 20 && belowNotch > 60,
        underNotch + ' light pixels under the notch, ' + belowNotch + ' below');
  await page.browserContext().close();
}

// A phone turned sideways and a wide screen: every button of the start window, the settings and the
// match (the coach's card too) is at least 44 CSS px both ways and lies on the view, as the game lays it
// out and as it is drawn (the extent of the button's colour on the screenshot).
async function landscape(browser, url) {
  const views = [{ name: 'phone 915 x 412', width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                 { name: 'screen 1280 x 720', width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: true }];
  const kFinger = 44;
  for (const view of views) {
    const page = await newContextPage(browser);
    await page.setViewport(view);
    await page.goto(url + '?test=1');
    const measure = async (s, shotName, names) => {
      await new Promise((r) => setTimeout(r, 700));  // the window's opening animation
      const image = await shot(page, shotName);
      const scale = image.width / view.width;
      for (const [name, colour] of names) {
        const b = s.buttons[name];
        if (!check(view.name + ': ' + name + ' is shown', !!b)) continue;
        check(view.name + ': ' + name + ' is at least ' + kFinger + ' CSS px', b.w >= kFinger && b.h >= kFinger, b.w.toFixed(1) + ' x ' + b.h.toFixed(1));
        check(view.name + ': ' + name + ' lies on the view', b.x >= 0 && b.y >= 0 && b.x + b.w <= view.width && b.y + b.h <= view.height, JSON.stringify(b));
        if (!colour) continue;
        const drawn = drawnBox(image, scale, { x: b.x - 10, y: b.y - 10, w: b.w + 20, h: b.h + 20 }, kColourTests[colour]);
        check(view.name + ': ' + name + ' is drawn at least ' + kFinger + ' CSS px', !!drawn && drawn.w >= kFinger && drawn.h >= kFinger,
              drawn ? drawn.w.toFixed(1) + ' x ' + drawn.h.toFixed(1) : 'not drawn');
      }
    };
    const ready = await waitState(page, view.name + ': the start window shows', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
    await measure(ready, 'web-wide-' + view.width + '-start', [['BtnStart', 'ButtonGreen'], ['BtnSetup', 'ButtonSlate']]);
    await tap(page, ready.buttons.BtnSetup);
    const settings = await waitState(page, view.name + ': the settings open', (s) => s.buttons.BtnClose, 10000);
    await measure(settings, 'web-wide-' + view.width + '-settings',
                  [['Music/Switch'], ['Sound/Switch'], ['Vibra/Switch'], ['BtnClose', 'ButtonSlate']]);
    await tap(page, settings.buttons.BtnClose);
    const back = await waitState(page, view.name + ': the settings close', (s) => !s.buttons.BtnClose && s.buttons.BtnStart, 10000);
    await tap(page, back.buttons.BtnStart);
    const playing = await waitState(page, view.name + ': the match starts', (s) => !s.buttons.BtnStart && s.buttons.BtnRestart, 20000);
    await measure(playing, 'web-wide-' + view.width + '-play', [['BtnRestart', 'ButtonSlate']]);
    await page.browserContext().close();
  }
  // The coach's card, which comes after the first way, on a phone turned while it shows.
  const page = await newContextPage(browser);
  await page.goto(url + '?test=1');
  const ready = await waitState(page, 'the start window shows before the phone turns', (s) => s.frame >= 20 && s.buttons.BtnStart, kBootTimeout);
  await tap(page, ready.buttons.BtnStart);
  const playing = await waitState(page, 'the match to turn starts', (s) => !s.buttons.BtnStart && s.buildings.length > 0, 20000);
  const blue = playing.buildings.find((b) => b.color === 'Blue'), red = playing.buildings.find((b) => b.color === 'Red');
  if (check('level 1 has a blue house and a red target', !!blue && !!red)) {
    await drag(page, blue, red);
    await waitState(page, 'the coach shows its card', (s) => s.buttons.Card, 20000);
    const view = { ...kPhone, width: kPhone.height, height: kPhone.width };
    await page.setViewport(view);
    const turned = await waitState(page, 'the card stays as the phone turns', (s) => s.width === view.width * 2 && s.buttons.Card, 10000);
    for (const name of ['Card', 'BtnRestart']) {
      const b = turned.buttons[name];
      check('turned with the card: ' + name + ' is at least ' + kFinger + ' CSS px and on the view', b.w >= kFinger && b.h >= kFinger &&
            b.x >= 0 && b.y >= 0 && b.x + b.w <= view.width && b.y + b.h <= view.height, JSON.stringify(b));
    }
    await shot(page, 'web-wide-card');
  }
  await page.browserContext().close();
}

// The offline copy behind a plain static server that has no ETags and serves week-old file times
// (Python's http.server): a new build put in place of the old one, with the same old times, runs at the
// second start; the worker keeps only files of the build's size and hash.
async function updates(browser) {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-web-site-'));
  const weekAgo = new Date(Date.now() - 7 * 24 * 3600 * 1000);
  const plain = (name) => !name.endsWith('.br') && !name.endsWith('.gz');
  const deploy = (from) => {
    for (const name of fs.readdirSync(from).filter(plain)) {
      fs.copyFileSync(path.join(from, name), path.join(site, name));
      fs.utimesSync(path.join(site, name), weekAgo, weekAgo);
    }
  };
  deploy(pageFolder);
  // The next build: the same game, a changed page, made by the build's own step.
  const next = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-web-next-'));
  const web = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-web-src-'));
  const source = path.join(__dirname, '../../web');
  for (const name of fs.readdirSync(source)) fs.copyFileSync(path.join(source, name), path.join(web, name));
  fs.appendFileSync(path.join(web, 'index.html'), '<!-- the next build -->\n');
  for (const name of fs.readdirSync(pageFolder).filter(plain)) fs.copyFileSync(path.join(pageFolder, name), path.join(next, name));
  const stamped = spawnSync(process.execPath, [path.join(__dirname, '../../tools/web/stamp_page.js'), web, next], { encoding: 'utf8' });
  check('the next build is stamped', stamped.status === 0, (stamped.stderr || '').trim());

  const python = require('child_process').spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
                                                { stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    const port = await new Promise((resolve, reject) => {
      let out = '';
      python.stdout.on('data', (t) => {
        out += t;
        const m = out.match(/port (\d+)/);
        if (m) resolve(Number(m[1]));
      });
      python.on('exit', (code) => reject(new Error('http.server exited with ' + code)));
    });
    const url = 'http://127.0.0.1:' + port + '/';
    const page = await newContextPage(browser);
    await page.goto(url);
    await waitState(page, 'the game starts behind http.server', (s) => s.frame >= 20, kBootTimeout);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const first = await page.evaluate(() => window.waybound.build);
    deploy(next);
    const second = await page.evaluate(() => fetch('sw.js', { cache: 'no-store' }).then((r) => r.text()).then((t) => t.match(/kVersion = '([0-9a-f]+)'/)[1]));
    check('the next build has another version', first !== second, first + ' then ' + second);
    // The first start after the new files arrive may still be the old build; its worker fetches the new.
    await page.reload();
    await waitState(page, 'the game starts after the new build is put in place', (s) => s.frame >= 20, kBootTimeout);
    const installed = await page.waitForFunction((v) => caches.keys().then((k) => k.includes('waybound-' + v) && k.length === 1), { timeout: 60000 }, second)
      .then(() => true, () => false);
    check('the new build\'s worker keeps its files and drops the old', installed);
    await page.reload();
    await waitState(page, 'the second start', (s) => s.frame >= 20, kBootTimeout);
    const running = await page.evaluate(() => window.waybound.build);
    check('the second start runs the new build', running === second, running);
    // Everything it keeps is the new build's, though the server's old times let the browser's cache
    // answer with the old files.
    const kept = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      const out = {};
      for (const request of await cache.keys()) out[new URL(request.url).pathname + new URL(request.url).search] = (await (await cache.match(request)).arrayBuffer()).byteLength;
      return out;
    });
    const expected = Object.fromEntries(['index.html', 'page.js', 'waybound.data', 'waybound.js'].map((n) => [n, fs.statSync(path.join(next, n)).size]));
    const pageKept = Object.entries(kept).find(([k]) => k.startsWith('/page.js?v=' + second));
    check('the kept page script is the new build\'s', !!pageKept, JSON.stringify(Object.keys(kept)));
    const indexKept = kept['/index.html'];
    check('the kept page is the new build\'s', indexKept === expected['index.html'], indexKept + ' of ' + expected['index.html']);
    await shot(page, 'web-updated');
    await page.browserContext().close();
  } finally {
    python.kill();
    for (const d of [site, next, web]) fs.rmSync(d, { recursive: true, force: true });
  }
}

// The bundle cut short on its way, every time, for the page and its worker: a message and "Try again";
// the worker keeps nothing short; once the whole file comes, "Try again" starts the game.
async function cutInTransit(browser, server) {
  const inner = server.address().port;
  const bundleFile = path.join(pageFolder, 'waybound.data');
  let cutting = true;
  let cuts = 0;
  const proxy = require('http').createServer((request, response) => {
    if (cutting && new URL(request.url, 'http://x').pathname === '/waybound.data') {
      const data = fs.readFileSync(bundleFile);
      ++cuts;
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': data.length, 'Cache-Control': 'no-cache' });
      response.write(data.subarray(0, data.length >> 1), () => response.destroy());
      return;
    }
    const forward = require('http').request({ host: '127.0.0.1', port: inner, path: request.url, method: request.method, headers: request.headers },
      (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      });
    forward.on('error', () => response.destroy());
    request.pipe(forward);
  });
  await new Promise((r) => proxy.listen(0, '127.0.0.1', r));
  try {
    const page = await newContextPage(browser);
    await page.goto('http://127.0.0.1:' + proxy.address().port + '/');
    await page.waitForSelector('#retry', { visible: true, timeout: 60000 });
    const text = await page.$eval('#message', (e) => e.textContent);
    check('a bundle cut in transit is reported', /waybound\.data/.test(text), text);
    // The worker's own fetch of the bundle is cut as well: it must keep nothing.
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && new Promise((resolve) => {
      const worker = r.installing || r.waiting || r.active;
      if (!worker || worker.state === 'activated' || worker.state === 'redundant') return resolve();
      worker.addEventListener('statechange', () => { if (worker.state === 'activated' || worker.state === 'redundant') resolve(); });
      setTimeout(resolve, 20000);
    })));
    const keptBundle = await page.evaluate(async () => {
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        for (const request of await cache.keys())
          if (request.url.includes('waybound.data')) return (await (await cache.match(request)).arrayBuffer()).byteLength;
      }
      return 0;
    });
    check('no short bundle is kept', keptBundle === 0, keptBundle + ' bytes kept after ' + cuts + ' cut answers');
    cutting = false;
    await page.click('#retry');
    await waitState(page, '"Try again" fetches the bundle anew and starts the game', (t) => t.frame >= 20, kBootTimeout);
    await page.browserContext().close();
  } finally {
    proxy.close();
  }
}

(async () => {
  const server = await serve(pageFolder, 0);
  const url = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: kChromium, headless: true, args: flags });
  const figures = {};
  try {
    await notch(browser, url);
    await landscape(browser, url);
    await badInput(browser, url);
    await updates(browser);
    await cutInTransit(browser, server);
    await recordedMatch(browser, url);
    const page = await playthrough(browser, url, figures);
    await linkOptions(page, url);
    await offline(page, server);
  } catch (e) {
    check('the test ran to its end', false, e.message);
    console.log('the pages\' last console lines:\n  ' + consoleTail.join('\n  '));
  } finally {
    await browser.close();
    server.close();
  }
  console.log('figures: ' + JSON.stringify(figures));
  console.log(failures ? failures + ' checks failed; screenshots in ' + outFolder : 'all checks passed; screenshots in ' + outFolder);
  process.exit(failures ? 1 : 0);
})();
