'use strict';
// The page's server as a player's browser and a careless user meet it: the methods it answers, the
// compressed twins and ETags, files that vanish or cannot be read while it serves, and its command line.
//   node --test tests/web/serve_test.js
const { test } = require('node:test');
const assert = require('node:assert');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const kServer = path.join(__dirname, '../../scripts/serve-web.js');
const kNobody = 65534;

function folder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-serve-'));
  fs.chmodSync(dir, 0o755);
  return dir;
}

// The server as its own process (as scripts/web.sh runs it); as root it runs as nobody, so that a
// mode-000 file really cannot be read.
function start(dir) {
  return new Promise((resolve, reject) => {
    const options = process.getuid && process.getuid() === 0 ? { uid: kNobody, gid: kNobody } : {};
    const child = spawn(process.execPath, [kServer, dir, '--port', '0'], { ...options, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (t) => { child.errors = (child.errors || '') + t; });
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (t) => {
      out += t;
      const m = out.match(/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, port: Number(m[1]) });
    });
    child.on('exit', (code) => reject(new Error('the server exited with ' + code + ': ' + child.errors)));
  });
}

function stop(server) {
  server.child.removeAllListeners('exit');
  server.child.kill();
}

function request(port, file, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: file, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on("error", reject);
    req.end();
  });
}

const kGame = Buffer.from('const game = "' + 'x'.repeat(5000) + '";\n');

test('methods: GET and HEAD are answered, every other is refused with 405', async () => {
  const dir = folder();
  fs.writeFileSync(path.join(dir, 'waybound.js'), kGame);
  const server = await start(dir);
  try {
    const cases = [
      ['GET', 200, kGame.length], ['HEAD', 200, 0], ['POST', 405, null], ['PUT', 405, null],
      ['DELETE', 405, null], ['OPTIONS', 405, null], ['PATCH', 405, null],
    ];
    for (const [method, status, bodyBytes] of cases) {
      const r = await request(server.port, '/waybound.js', { method });
      assert.strictEqual(r.status, status, method);
      if (bodyBytes !== null) assert.strictEqual(r.body.length, bodyBytes, method + ' body');
      if (status === 405) assert.strictEqual(r.headers.allow, 'GET, HEAD', method);
      if (method === 'HEAD') assert.strictEqual(Number(r.headers['content-length']), kGame.length);
    }
  } finally {
    stop(server);
  }
});

test('compressed twins go to browsers that take them, with an ETag that answers 304', async () => {
  const dir = folder();
  fs.writeFileSync(path.join(dir, 'waybound.js'), kGame);
  fs.writeFileSync(path.join(dir, 'waybound.js.br'), zlib.brotliCompressSync(kGame));
  fs.writeFileSync(path.join(dir, 'waybound.js.gz'), zlib.gzipSync(kGame));
  fs.writeFileSync(path.join(dir, 'index.html'), '<p>plain only</p>');
  const server = await start(dir);
  try {
    const cases = [
      ['/waybound.js', 'br, gzip', 'br', zlib.brotliDecompressSync],
      ['/waybound.js', 'gzip, deflate', 'gzip', zlib.gunzipSync],
      ['/waybound.js', 'br;q=0, gzip', 'gzip', zlib.gunzipSync],
      ['/waybound.js', '', undefined, (b) => b],
      ['/waybound.js', 'identity', undefined, (b) => b],
      ['/', 'br, gzip', undefined, (b) => b],
    ];
    const tags = new Set();
    for (const [file, accept, encoding, decode] of cases) {
      const r = await request(server.port, file, { headers: { 'Accept-Encoding': accept } });
      const what = file + ' with "' + accept + '"';
      assert.strictEqual(r.status, 200, what);
      assert.strictEqual(r.headers['content-encoding'], encoding, what);
      assert.strictEqual(Number(r.headers['content-length']), r.body.length, what);
      assert.match(r.headers.vary, /Accept-Encoding/, what);
      assert.ok(r.headers.etag, what + ' has an ETag');
      if (file === '/waybound.js') assert.deepStrictEqual(decode(r.body), kGame, what);
      const again = await request(server.port, file, { headers: { 'Accept-Encoding': accept, 'If-None-Match': r.headers.etag } });
      assert.strictEqual(again.status, 304, what + ' again');
      assert.strictEqual(again.body.length, 0, what + ' again');
      if (file === '/waybound.js') tags.add(r.headers.etag);
    }
    assert.strictEqual(tags.size, 3, 'each encoding has a tag of its own');
    // A new build's file is a new tag: the old one no longer matches.
    const before = await request(server.port, '/index.html');
    fs.writeFileSync(path.join(dir, 'index.html'), '<p>the next build, longer</p>');
    const after = await request(server.port, '/index.html', { headers: { 'If-None-Match': before.headers.etag } });
    assert.strictEqual(after.status, 200);
    assert.strictEqual(after.body.toString(), '<p>the next build, longer</p>');
  } finally {
    stop(server);
  }
});

test('files it cannot give are answered, and it goes on serving', async () => {
  const dir = folder();
  fs.writeFileSync(path.join(dir, 'waybound.js'), kGame);
  fs.writeFileSync(path.join(dir, 'locked.js'), 'secret');
  fs.chmodSync(path.join(dir, 'locked.js'), 0);
  fs.mkdirSync(path.join(dir, 'sub'));
  fs.symlinkSync('/etc/hostname', path.join(dir, 'out.js'));
  // A twin that is a link is not followed: the plain file is sent instead.
  fs.writeFileSync(path.join(dir, 'page.js'), 'page');
  fs.symlinkSync('/etc/hostname', path.join(dir, 'page.js.gz'));
  const server = await start(dir);
  try {
    const cases = [
      ['/locked.js', 500], ['/missing.js', 404], ['/sub', 404], ['/sub/', 404], ['/out.js', 403],
      ['/../../etc/passwd', 404], ['/%E0%A4%A', 400], ['/waybound.js', 200],
    ];
    for (const [file, status] of cases) {
      const r = await request(server.port, file);
      assert.strictEqual(r.status, status, file);
    }
    const twin = await request(server.port, '/page.js', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.strictEqual(twin.headers['content-encoding'], undefined);
    assert.strictEqual(twin.body.toString(), 'page');

    // A file removed and written again while it is asked for: each answer is whole or a 404.
    const racing = path.join(dir, 'racing.data');
    const body = Buffer.alloc(256 * 1024, 7);
    let writing = true;
    const writer = (async () => {
      while (writing) {
        fs.writeFileSync(racing + '.new', body);
        fs.renameSync(racing + '.new', racing);
        await new Promise((r) => setImmediate(r));
        fs.rmSync(racing, { force: true });
        await new Promise((r) => setImmediate(r));
      }
    })();
    const answers = await Promise.all(Array.from({ length: 200 }, () => request(server.port, '/racing.data').catch((e) => ({ status: 'error ' + e.code }))));
    writing = false;
    await writer;
    for (const r of answers) {
      assert.ok(r.status === 404 || (r.status === 200 && r.body.equals(body)), 'answer ' + r.status);
    }
    assert.strictEqual((await request(server.port, '/waybound.js')).status, 200, 'still serving');
    assert.strictEqual(server.child.exitCode, null, 'still running');
  } finally {
    stop(server);
  }
});

test('a bad command line is one message and exit 2', () => {
  const dir = folder();
  const file = path.join(dir, 'file.txt');
  fs.writeFileSync(file, 'not a folder');
  const cases = [
    [[], /no folder given/],
    [[path.join(dir, 'missing')], /no such folder/],
    [[file], /not a folder/],
    [[dir, '--port', ''], /--port takes a number/],
    [[dir, '--port'], /--port takes a number/],
    [[dir, '--port', 'abc'], /--port takes a number/],
    [[dir, '--port', '70000'], /--port takes a number/],
    [[dir, '--port', '-1'], /--port takes a number/],
    [[dir, '--port', ' 80'], /--port takes a number/],
    [[dir, '--port', '0x50'], /--port takes a number/],
    [[dir, 'second'], /unexpected argument/],
    [[dir, '--bogus'], /unexpected argument/],
  ];
  for (const [args, said] of cases) {
    const run = spawnSync(process.execPath, [kServer, ...args], { encoding: 'utf8', timeout: 10000 });
    const what = JSON.stringify(args);
    assert.strictEqual(run.status, 2, what + ': ' + run.stderr);
    assert.match(run.stderr, said, what);
    assert.strictEqual(run.stderr.split('\n').filter((l) => l.startsWith('serve:')).length, 1, what + ' says it once');
    assert.strictEqual(run.stdout, '', what);
  }
});

test('a port that is taken is one message and exit 2', async () => {
  const dir = folder();
  const first = await start(dir);
  try {
    const run = spawnSync(process.execPath, [kServer, dir, '--port', String(first.port)], { encoding: 'utf8', timeout: 10000 });
    assert.strictEqual(run.status, 2, run.stderr);
    assert.match(run.stderr, /^serve: port \d+: .*EADDRINUSE/);
  } finally {
    stop(first);
  }
});
