'use strict';
// The browser build's figures beside the desktop's, in one run: download size (wasm + data, gzip),
// time to first frame in headless Chromium, and the frame with 500 to 599 warriors (the load level
// apps/game/WarriorStress.json with ways laid to own towers) in the browser, at each CPU throttle rate
// asked for (Chromium's DevTools emulation: 4 is the mid-range phone of its audits), and in the native
// game under Xvfb. "work" is the game's frame with both render passes handing their draws to the GL,
// without presenting: the CPU part; "render" is the two passes; "presented" is the median interval
// between the page's animation frames (what the player sees). Both draw through software GL
// (SwiftShader, llvmpipe).
//   node bench/web_figures.js PAGE-FOLDER NATIVE-WAYBOUND [RUNS] [--throttle 1,4,6] [--profile RATE]
//        [--profile-out FILE.cpuprofile] [--no-native] [--before OTHER-PAGE-FOLDER] [--compare LABEL=FOLDER]...
// --before measures another build of the page too (the one before a change), taking turns with the
// first at every rate of every run, and reports both; --compare LABEL=PAGE-FOLDER (repeatable) adds
// more builds to the turns (other compiler options, say). Beside the frame figures each run reports
// its draw calls and the CPU seconds of the page's renderer process over the whole run ("cpu"), which,
// unlike the frame clock, leave out the time other work on the machine held the core.
// --profile RATE records a DevTools CPU profile of the frames with 500 to 599 warriors at that rate
// (one more browser run) and prints where the time goes: the functions with the most self time and the
// inclusive time of the frame's phases. Wasm functions carry their names when the page was linked with
// them (cmake -DWB_WEB_FUNCTION_NAMES=ON).
// Needs puppeteer-core from tests/web (npm ci there) and xvfb-run.
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require(path.join(__dirname, '../tests/web/node_modules/puppeteer-core'));
const { serve } = require('../scripts/serve-web.js');

const kMaxRate = 20;
function parseArgs(argv) {
  const out = { positional: [], throttle: [1], profile: null, profileOut: null, native: true, before: null, compare: [] };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--throttle') out.throttle = String(argv[++i] || '').split(',').map(Number);
    else if (a === '--profile') out.profile = Number(argv[++i]);
    else if (a === '--profile-out') out.profileOut = argv[++i];
    else if (a === '--no-native') out.native = false;
    else if (a === '--before') out.before = argv[++i];
    else if (a === '--compare') {
      const [label, ...folder] = String(argv[++i] || '').split('=');
      out.compare.push({ label, folder: folder.join('=') });
    }
    else out.positional.push(a);
  }
  return out;
}
const args = parseArgs(process.argv.slice(2));
const [pageFolder, nativeGame, runsText] = args.positional;
const runs = Number(runsText || 3);
const rateOk = (r) => Number.isFinite(r) && r >= 1 && r <= kMaxRate;
if (!pageFolder || !nativeGame || !(runs >= 1 && runs <= 50) || !args.throttle.length || !args.throttle.every(rateOk) ||
    (args.profile !== null && !rateOk(args.profile)) || !args.compare.every((c) => c.label && c.folder)) {
  console.error('usage: node bench/web_figures.js PAGE-FOLDER NATIVE-WAYBOUND [RUNS 1..50] [--throttle R,R..] ' +
                '[--profile R] [--profile-out FILE] [--no-native] [--before PAGE-FOLDER] [--compare LABEL=PAGE-FOLDER]...   (rates 1..' + kMaxRate + ')');
  process.exit(2);
}
// A fixed number of frames, each 1/60 s of game time, so both play the same match whatever their frame
// rate; both warrior buckets are reported.
const kScenario = ['--start', '--lay-ways', '--stats', '--frames', '1200', '--frame-time', '0.0166667'];
const kBuckets = ['400', '500', '600'];
const kProfiled = [500, 600];  // warriors on the field while the profile records
const bucketOf = (text, from) => text.match(new RegExp('warriors +' + from + '\\.\\. *\\d+: +(\\d+) frames, median work +([0-9.]+) ms \\(render +([0-9.]+)\\), frame +([0-9.]+) ms; draw calls median (\\d+)'));
function figuresOf(text) {
  const out = {};
  for (const from of kBuckets) {
    const b = bucketOf(text, from);
    if (b) out[from] = { frames: Number(b[1]), work: Number(b[2]), render: Number(b[3]), frame: Number(b[4]), draws: Number(b[5]) };
  }
  return out;
}

const median = (v) => (v.length ? [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)] : undefined);

function sizes(folder) {
  const out = {};
  for (const f of ['waybound.wasm', 'waybound.data', 'waybound.js']) {
    const raw = fs.readFileSync(path.join(folder, f));
    out[f] = { bytes: raw.length, gzip: zlib.gzipSync(raw, { level: 9 }).length };
  }
  return out;
}

// Every animation frame's time, kept by the page from its first script on.
const kRafRecorder = () => {
  window.__wbRaf = [];
  const tick = (t) => {
    window.__wbRaf.push(t);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};

// Self time per function and the inclusive time of a few named frames, from a DevTools profile.
function summarize(profile, top) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const self = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const dt = (profile.timeDeltas[i + 1] !== undefined ? profile.timeDeltas[i + 1] : 0) / 1000;
    self.set(profile.samples[i], (self.get(profile.samples[i]) || 0) + dt);
  }
  const nameOf = (n) => n.callFrame.functionName || '(' + (n.callFrame.url.split('/').pop() || 'anonymous') + ')';
  const selfByName = new Map();
  let total = 0, idle = 0;
  for (const [id, ms] of self) {
    const name = nameOf(byId.get(id));
    total += ms;
    if (name === '(idle)') idle += ms;
    selfByName.set(name, (selfByName.get(name) || 0) + ms);
  }
  // Inclusive time of frames whose name contains a key, counting each sample once per key.
  const keys = ['Session::Step', 'PhysicsWorld::OnFrame', 'Scene::RunTicks', 'RenderSystem::OnFrame', 'Collector::',
                'GlRenderer::Draw', 'UiRenderSystem::OnFrame', 'Canvas::Layout', 'Transform::UpdateWorld', 'Animator',
                'WalkingWarriors', 'PageState', 'dynamic_cast'];
  const inclusive = Object.fromEntries(keys.map((k) => [k, 0]));
  for (const [id, ms] of self) {
    const seen = new Set();
    for (let n = id; n !== undefined; n = parent.get(n)) {
      const name = nameOf(byId.get(n));
      for (const k of keys) if (!seen.has(k) && name.includes(k)) { seen.add(k); inclusive[k] += ms; }
    }
  }
  const lines = [...selfByName].filter(([name]) => name !== '(idle)').sort((a, b) => b[1] - a[1]).slice(0, top);
  return { total, idle, lines, inclusive };
}

// CPU seconds of the browser's renderer processes (the page's main thread and its workers), by id.
async function rendererCpu(browser) {
  const cdp = await browser.target().createCDPSession();
  try {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    return new Map(processInfo.filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
  } finally {
    await cdp.detach();
  }
}

async function browserRun(browser, url, rate, profileOut) {
  const cpuBefore = await rendererCpu(browser);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.evaluateOnNewDocument(kRafRecorder);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const begin = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.waybound && window.waybound.state && window.waybound.state.frame >= 1,
                             { timeout: 300000, polling: 10 });
  const firstFrame = Date.now() - begin;
  // The window of page time with 500 to 599 warriors, asked every two seconds (the page's state is made
  // afresh on each read, a walk of the whole scene); the game ends itself
  // after its frames (its state turns null).
  let from = null, to = null, profiling = false, profile = null;
  for (const until = Date.now() + 1800000; Date.now() < until;) {
    const now = await page.evaluate(() => {
      const s = window.waybound.state;
      return { t: performance.now(), warriors: s === null ? -1 : s.warriors, frame: s === null ? -1 : s.frame };
    });
    if (now.warriors < 0) break;
    if (process.env.WB_FIGURES_VERBOSE) console.error('  t ' + now.t.toFixed(0) + ' ms: frame ' + now.frame + ', ' + now.warriors + ' warriors');
    if (now.warriors >= kProfiled[0] && now.warriors < kProfiled[1] && from === null) {
      from = now.t;
      if (profileOut !== undefined) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
        await cdp.send('Profiler.start');
        profiling = true;
      }
    }
    if (from !== null && to === null && (now.warriors >= kProfiled[1] || now.warriors < kProfiled[0])) to = now.t;
    if (profiling && to !== null) {
      profile = (await cdp.send('Profiler.stop')).profile;
      profiling = false;
    }
    await new Promise((r) => setTimeout(r, 2000));
  }
  if (profiling) profile = (await cdp.send('Profiler.stop')).profile;
  const raf = await page.evaluate(() => window.__wbRaf || []);
  // The page's renderer is the one made for this run; CPU time, unlike the frame clock, leaves out the
  // time the machine's other work held the core (the throttle's pauses too).
  let cpu = 0;
  for (const [id, seconds] of await rendererCpu(browser)) if (!cpuBefore.has(id)) cpu += seconds;
  await new Promise((r) => setTimeout(r, 200));
  await context.close();
  const intervals = [];
  for (let i = 1; i < raf.length; ++i)
    if (from !== null && raf[i - 1] >= from && (to === null || raf[i] <= to)) intervals.push(raf[i] - raf[i - 1]);
  const presented = intervals.length ? Number(median(intervals).toFixed(2)) : undefined;
  return { firstFrame, presented, cpu: Number(cpu.toFixed(2)), ...figuresOf(lines.join('\n')), profile };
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
  // The page measured and, with --before, the page it is compared with: the two take turns at every
  // rate of every run, so that the machine's load falls on both alike.
  const pages = [...args.compare, ...(args.before ? [{ label: 'before', folder: args.before }] : []),
                 { label: args.before ? 'after' : 'page', folder: pageFolder }];
  for (const p of pages) {
    p.server = await serve(p.folder, 0);
    p.url = 'http://127.0.0.1:' + p.server.address().port + '/index.html?test=1&' +
            ['--level-file', '/levels/WarriorStress.json', ...kScenario].map((a) => 'arg=' + encodeURIComponent(a)).join('&');
    p.web = Object.fromEntries(args.throttle.map((r) => [r, []]));
  }
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.WB_CHROMIUM || '/usr/bin/chromium', headless: true, args: flags });
  const native = [];
  let profiled = null;
  const main = pages[pages.length - 1];
  try {
    for (let i = 0; i < runs; ++i) {
      for (const rate of args.throttle) {
        for (const p of pages) {
          const r = await browserRun(browser, p.url, rate);
          delete r.profile;
          p.web[rate].push(r);
          console.log('run ' + (i + 1) + ' ' + p.label + ' at ' + rate + 'x: ' + JSON.stringify(r));
        }
      }
      if (args.native) {
        native.push(nativeRun());
        console.log('run ' + (i + 1) + ' native: ' + JSON.stringify(native[i]));
      }
    }
    if (args.profile !== null) profiled = await browserRun(browser, main.url, args.profile, args.profileOut || null);
  } finally {
    await browser.close();
    for (const p of pages) p.server.close();
  }
  const m = (list, get) => median(list.map(get).filter((v) => typeof v === 'number'));
  for (const p of pages) {
    const s = sizes(p.folder);
    console.log(p.label + ': download (gzip -9): wasm ' + s['waybound.wasm'].gzip + ' B of ' + s['waybound.wasm'].bytes + ', data ' +
                s['waybound.data'].gzip + ' B of ' + s['waybound.data'].bytes + ', js ' + s['waybound.js'].gzip + ' B; wasm + data ' +
                (s['waybound.wasm'].gzip + s['waybound.data'].gzip) + ' B');
  }
  console.log('medians over ' + runs + ' runs (nproc ' + os.cpus().length + ')');
  for (const rate of args.throttle)
    for (const p of pages) console.log('  ' + p.label + ' at ' + rate + 'x: first frame ' + m(p.web[rate], (r) => r.firstFrame) +
                                       ' ms, renderer CPU for the whole run ' + m(p.web[rate], (r) => r.cpu) + ' s');
  for (const from of kBuckets) {
    const get = (list, key) => m(list, (r) => r[from] && r[from][key]);
    const nw = get(native, 'work'), nr = get(native, 'render');
    console.log('  warriors ' + from + '..' + (Number(from) + 99) + ':' + (args.native ? ' native work ' + nw + ' ms (render ' + nr + ')' : ''));
    for (const rate of args.throttle) {
      for (const p of pages) {
        const bw = get(p.web[rate], 'work'), br = get(p.web[rate], 'render');
        const presented = from === String(kProfiled[0]) ? ', presented frame ' + m(p.web[rate], (r) => r.presented) + ' ms' : '';
        console.log('    ' + p.label + ' at ' + rate + 'x: work ' + bw + ' ms (render ' + br + ')' + presented +
                    ', draw calls ' + get(p.web[rate], 'draws') +
                    (args.native ? '; ratio to native ' + (bw / nw).toFixed(2) + 'x, without the render passes ' +
                    ((bw - br) / (nw - nr)).toFixed(2) + 'x' : ''));
      }
    }
  }
  if (profiled && profiled.profile) {
    if (args.profileOut) fs.writeFileSync(args.profileOut, JSON.stringify(profiled.profile));
    const sum = summarize(profiled.profile, 25);
    const busy = sum.total - sum.idle;
    console.log('profile at ' + args.profile + 'x, ' + kProfiled[0] + '..' + (kProfiled[1] - 1) + ' warriors: ' + sum.total.toFixed(0) +
                ' ms sampled, ' + busy.toFixed(0) + ' ms busy; inclusive share of busy time:');
    for (const [k, ms] of Object.entries(sum.inclusive))
      if (ms > 0) console.log('    ' + k + ' ' + (100 * ms / busy).toFixed(1) + '%');
    console.log('  most self time:');
    for (const [name, ms] of sum.lines) console.log('    ' + (100 * ms / busy).toFixed(1).padStart(5) + '%  ' + name);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
