'use strict';
// Finishes the page folder after the game is linked: the page's own files from web/ stamped with the
// build's version (a hash of what the build holds), the service worker with each file's size and
// SHA-256, and a compressed twin (.br, .gz) of each file that compresses, for servers that send them.
//   node tools/web/stamp_page.js WEB-SOURCE-FOLDER PAGE-FOLDER
// The game's files are asked for as NAME?v=VERSION, so no cache can hand a new page an old game.
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kGame = ['waybound.js', 'waybound.wasm', 'waybound.data'];
const kPlain = ['manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const kTemplates = ['index.html', 'page.js', 'sw.js'];
// Formats that are compressed already gain nothing.
const kCompressed = new Set(['.png']);

const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');

function stamp(text, values) {
  return text.replace(/@(WB_[A-Z_]+)@/g, (whole, key) => {
    if (!(key in values)) throw new Error('no value for ' + whole);
    return values[key];
  });
}

// Writes only what changed, so an unchanged build leaves the folder (and its twins) as it was.
function writeIfChanged(file, data) {
  if (fs.existsSync(file) && fs.readFileSync(file).equals(Buffer.from(data))) return false;
  fs.writeFileSync(file, data);
  return true;
}

function twins(file) {
  const data = fs.readFileSync(file);
  const outputs = [
    [file + '.br', () => zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                                 [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } })],
    [file + '.gz', () => zlib.gzipSync(data, { level: 9 })],
  ];
  const made = fs.statSync(file).mtimeMs;
  for (const [twin, compress] of outputs) {
    if (fs.existsSync(twin) && fs.statSync(twin).mtimeMs >= made) continue;
    const packed = compress();
    // A twin no smaller than the file is no use to anyone.
    if (packed.length >= data.length) fs.rmSync(twin, { force: true });
    else fs.writeFileSync(twin, packed);
  }
}

function main(webFolder, pageFolder) {
  const read = (folder, name) => fs.readFileSync(path.join(folder, name));
  const templates = Object.fromEntries(kTemplates.map((n) => [n, read(webFolder, n).toString('utf8')]));
  for (const n of kPlain.filter((n) => n.endsWith('.webmanifest'))) writeIfChanged(path.join(pageFolder, n), read(webFolder, n));

  // The version: everything the player gets, so any change gives new addresses and a new worker.
  const hash = crypto.createHash('sha256');
  for (const n of kTemplates) hash.update(n + '\0' + templates[n] + '\0');
  for (const n of [...kGame, ...kPlain]) hash.update(n + '\0').update(read(pageFolder, n));
  const version = hash.digest('hex').slice(0, 16);

  const sizes = Object.fromEntries(kGame.map((n) => [n, fs.statSync(path.join(pageFolder, n)).size]));
  const values = { WB_BUILD_VERSION: version, WB_BUILD_SIZES: JSON.stringify(sizes) };
  const index = stamp(templates['index.html'], values);
  const page = stamp(templates['page.js'], values);
  writeIfChanged(path.join(pageFolder, 'index.html'), index);
  writeIfChanged(path.join(pageFolder, 'page.js'), page);

  // What the worker keeps, by the address the page asks for it.
  const entry = (url, data) => ({ url, size: data.length, sha256: sha256(data) });
  const files = [
    entry('./', Buffer.from(index)), entry('index.html', Buffer.from(index)), entry('page.js?v=' + version, Buffer.from(page)),
    ...kGame.map((n) => entry(n + '?v=' + version, read(pageFolder, n))),
    ...kPlain.map((n) => entry(n, read(pageFolder, n))),
  ];
  const worker = stamp(templates['sw.js'], { ...values, WB_BUILD_FILES: JSON.stringify(files) });
  writeIfChanged(path.join(pageFolder, 'sw.js'), worker);

  for (const n of [...kTemplates, ...kGame, ...kPlain]) {
    if (!kCompressed.has(path.extname(n))) twins(path.join(pageFolder, n));
  }
  console.log('page ' + version + ' in ' + pageFolder);
}

const [webFolder, pageFolder] = process.argv.slice(2);
if (!webFolder || !pageFolder) {
  console.error('usage: node tools/web/stamp_page.js WEB-SOURCE-FOLDER PAGE-FOLDER');
  process.exit(2);
}
try {
  main(webFolder, pageFolder);
} catch (e) {
  console.error('stamp_page: ' + e.message);
  process.exit(1);
}
