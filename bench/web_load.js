'use strict';
// What a phone downloads and how long it waits: each file of the page raw and as sent compressed, the
// bytes the server sends on a first and a second visit (service worker included), and the time from
// navigation to the start window on a slow 4G profile (1.6 Mbit/s down, 750 kbit/s up, 150 ms, the CPU
// slowed 4x through the DevTools protocol; 90% of the nominal rates, as DevTools' own profile), median of
// RUNS fresh browser profiles.
//   node bench/web_load.js PAGE-FOLDER [RUNS] [--server FILE]
// --server takes another copy of serve-web.js (an older one, to compare). Needs puppeteer-core from
// tests/web (npm ci there).
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require(path.join(__dirname, '../tests/web/node_modules/puppeteer-core'));

const args = process.argv.slice(2);
const serverAt = args.indexOf('--server');
const serverFile = serverAt >= 0 ? path.resolve(args.splice(serverAt, 2)[1]) : path.join(__dirname, '../scripts/serve-web.js');
const [pageFolder, runsText] = args;
const runs = Number(runsText || 3);
if (!pageFolder || !fs.existsSync(path.join(pageFolder, 'index.html')) || !(runs >= 1 && runs <= 20)) {
  console.error('usage: node bench/web_load.js PAGE-FOLDER [RUNS 1..20] [--server FILE]');
  process.exit(2);
}
const { serve } = require(serverFile);
const kSlow4G = { offline: false, latency: 150, downloadThroughput: (1.6e6 / 8) * 0.9, uploadThroughput: (750e3 / 8) * 0.9 };
const kCpuSlowdown = 4;
const kPhone = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

function sizes() {
  const out = {};
  for (const name of fs.readdirSync(pageFolder).sort()) {
    if (name.endsWith('.br') || name.endsWith('.gz')) continue;
    const raw = fs.readFileSync(path.join(pageFolder, name));
    out[name] = { raw: raw.length, gzip: zlib.gzipSync(raw, { level: 9 }).length,
                  brotli: zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
                  servedTwin: fs.existsSync(path.join(pageFolder, name + '.br')) ? 'br' : fs.existsSync(path.join(pageFolder, name + '.gz')) ? 'gz' : 'none' };
  }
  return out;
}

// The server with a count of the bytes it sent (headers and bodies).
async function countingServer() {
  const server = await serve(pageFolder, 0);
  let sent = 0;
  const open = new Set();
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => { sent += socket.bytesWritten; open.delete(socket); });
  });
  server.bytesSent = () => sent + [...open].reduce((n, s) => n + s.bytesWritten, 0);
  return server;
}

async function quiet(server, ms) {
  // Until the server has sent nothing for ms (the worker's own downloads included).
  let last = -1;
  while (server.bytesSent() !== last) {
    last = server.bytesSent();
    await new Promise((r) => setTimeout(r, ms));
  }
}

const startWindow = (page, timeout) => page.waitForFunction(() => {
  const s = window.waybound && window.waybound.state;
  return s && s.frame >= 2 && s.buttons && s.buttons.BtnStart;
}, { timeout, polling: 50 });

(async () => {
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.WB_CHROMIUM || '/usr/bin/chromium', headless: true, args: flags });
  const result = { page: path.resolve(pageFolder), sizes: sizes(), visits: [], slow4g: [] };
  try {
    // Bytes: a first visit and a reload, unthrottled, in a fresh profile.
    {
      const server = await countingServer();
      const url = 'http://127.0.0.1:' + server.address().port + '/';
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.emulate({ viewport: kPhone, userAgent: await browser.userAgent() });
      await page.goto(url);
      await startWindow(page, 120000);
      await quiet(server, 1500);
      const first = server.bytesSent();
      await page.reload();
      await startWindow(page, 120000);
      await quiet(server, 1500);
      result.visits.push({ firstVisitBytes: first, secondVisitBytes: server.bytesSent() - first });
      await context.close();
      server.close();
    }
    // Time to the start window on slow 4G, each run a fresh profile and server.
    for (let i = 0; i < runs; ++i) {
      const server = await countingServer();
      const url = 'http://127.0.0.1:' + server.address().port + '/';
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.emulate({ viewport: kPhone, userAgent: await browser.userAgent() });
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', kSlow4G);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: kCpuSlowdown });
      // The service worker's own downloads share the phone's network: throttled as well (a page's
      // throttling does not reach them).
      const throttleWorker = async (target) => {
        if (target.type() !== 'service_worker' || target.browserContext() !== context) return;
        const worker = await target.createCDPSession();
        await worker.send('Network.enable').catch(() => {});
        await worker.send('Network.emulateNetworkConditions', kSlow4G).catch(() => {});
      };
      browser.on('targetcreated', throttleWorker);
      const begin = Date.now();
      await page.goto(url, { timeout: 300000 });
      await startWindow(page, 300000);
      result.slow4g.push(Date.now() - begin);
      browser.off('targetcreated', throttleWorker);
      await context.close();
      server.close();
    }
  } finally {
    await browser.close();
  }
  result.slow4gMedianMs = median(result.slow4g);
  console.log(JSON.stringify(result, null, 1));
})().catch((e) => {
  console.error('web_load: ' + e.message);
  process.exit(1);
});
