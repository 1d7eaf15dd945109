'use strict';
// The browser build's figures beside the desktop's, in one run: download size (wasm + data, gzip),
// time to first frame in headless Chromium, and the frame with 500 to 599 warriors (the load level
// apps/game/WarriorStress.json with ways laid to own towers) in the browser and in the native game
// under Xvfb. "work" is the game's frame with both render passes handing their draws to the GL, without
// presenting: the CPU part. Both draw through software GL (SwiftShader, llvmpipe).
//   node bench/web_figures.js PAGE-FOLDER NATIVE-WAYBOUND [RUNS]
// Needs puppeteer-core from tests/web (npm ci there) and xvfb-run.
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require(path.join(__dirname, '../tests/web/node_modules/puppeteer-core'));
const { serve } = require('../scripts/serve-web.js');

const [pageFolder, nativeGame, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);
if (!pageFolder || !nativeGame || !(runs >= 1 && runs <= 50)) {
  console.error('usage: node bench/web_figures.js PAGE-FOLDER NATIVE-WAYBOUND [RUNS 1..50]');
  process.exit(2);
}
// A fixed number of frames, each 1/60 s of game time, so both play the same match whatever their frame
// rate; both warrior buckets are reported.
const kScenario = ['--start', '--lay-ways', '--stats', '--frames', '1200', '--frame-time', '0.0166667'];
const kBuckets = ['400', '500'];
const bucketOf = (text, from) => text.match(new RegExp('warriors +' + from + '\\.\\. *\\d+: +(\\d+) frames, median work +([0-9.]+) ms \\(render +([0-9.]+)\\), frame +([0-9.]+) ms'));
function figuresOf(text) {
  const out = {};
  for (const from of kBuckets) {
    const b = bucketOf(text, from);
    if (b) out[from] = { frames: Number(b[1]), work: Number(b[2]), render: Number(b[3]), frame: Number(b[4]) };
  }
  return out;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

function sizes() {
  const out = {};
  for (const f of ['waybound.wasm', 'waybound.data', 'waybound.js']) {
    const raw = fs.readFileSync(path.join(pageFolder, f));
    out[f] = { bytes: raw.length, gzip: zlib.gzipSync(raw, { level: 9 }).length };
  }
  return out;
}

async function browserRun(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const begin = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.waybound && window.waybound.state && window.waybound.state.frame >= 1,
                             { timeout: 120000, polling: 10 });
  const firstFrame = Date.now() - begin;
  // The game ends itself after its frames (its state turns null); asked once a second.
  for (const until = Date.now() + 900000; Date.now() < until;) {
    if (await page.evaluate(() => window.waybound.state === null)) break;
    await new Promise((r) => setTimeout(r, 1000));
  }
  await new Promise((r) => setTimeout(r, 200));
  await context.close();
  return { firstFrame, ...figuresOf(lines.join('\n')) };
}

function nativeRun() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-figures-'));
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1080x1920x24', nativeGame, '--level-file',
                                          path.join(__dirname, '../apps/game/WarriorStress.json'), ...kScenario],
                             { env: { ...process.env, XDG_DATA_HOME: data }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return figuresOf(out);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

(async () => {
  const server = await serve(pageFolder, 0);
  const base = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const url = base + '?' + ['--level-file', '/levels/WarriorStress.json', ...kScenario].map((a) => 'arg=' + encodeURIComponent(a)).join('&');
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.WB_CHROMIUM || '/usr/bin/chromium', headless: true, args: flags });
  const web = [], native = [];
  try {
    for (let i = 0; i < runs; ++i) {
      web.push(await browserRun(browser, url));
      native.push(nativeRun());
      console.log('run ' + (i + 1) + ': browser ' + JSON.stringify(web[i]) + '; native ' + JSON.stringify(native[i]));
    }
  } finally {
    await browser.close();
    server.close();
  }
  const s = sizes();
  const m = (list, get) => median(list.map(get).filter((v) => typeof v === 'number'));
  console.log('download (gzip -9): wasm ' + s['waybound.wasm'].gzip + ' B of ' + s['waybound.wasm'].bytes + ', data ' +
              s['waybound.data'].gzip + ' B of ' + s['waybound.data'].bytes + ', js ' + s['waybound.js'].gzip + ' B; wasm + data ' +
              (s['waybound.wasm'].gzip + s['waybound.data'].gzip) + ' B');
  console.log('medians over ' + runs + ' runs (nproc ' + os.cpus().length + '): first frame in headless Chromium ' +
              m(web, (r) => r.firstFrame) + ' ms');
  for (const from of kBuckets) {
    const get = (list, key) => m(list, (r) => r[from] && r[from][key]);
    const bw = get(web, 'work'), br = get(web, 'render'), nw = get(native, 'work'), nr = get(native, 'render');
    console.log('  warriors ' + from + '..' + (Number(from) + 99) + ': browser work ' + bw + ' ms (render ' + br + '), native work ' +
                nw + ' ms (render ' + nr + '); ratio ' + (bw / nw).toFixed(2) + 'x; without the render passes ' +
                ((bw - br) / (nw - nr)).toFixed(2) + 'x');
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
