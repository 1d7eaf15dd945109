'use strict';
// Draws the page's app icons: a blue house and a red one joined by a way on the green field.
//   node draw_icons.js OUT-FOLDER    writes icon-192.png and icon-512.png
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kSizes = [192, 512];
const kSamples = 4;  // per axis, for smooth edges

const kField = [47, 125, 50];
const kFieldDark = [36, 99, 39];
const kWay = [232, 226, 200];
const kBlue = [60, 120, 220];
const kRed = [210, 60, 50];
const kRoof = [245, 245, 245];

// A shape is a test on unit coordinates (0..1, y down) and its colour; later shapes paint over earlier.
function house(cx, cy, s, colour) {
  return [
    { colour, inside: (x, y) => Math.abs(x - cx) <= s && y >= cy - 0.2 * s && y <= cy + s },
    { colour: kRoof, inside: (x, y) => y < cy - 0.2 * s && y >= cy - 1.1 * s && Math.abs(x - cx) <= (y - (cy - 1.1 * s)) * 1.35 },
  ];
}

function segmentDistance(x, y, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - (ax + t * dx), y - (ay + t * dy));
}

const kShapes = [
  { colour: kFieldDark, inside: () => true },
  // Safe zone for maskable icons: the field fills the middle 80 %.
  { colour: kField, inside: (x, y) => Math.hypot(x - 0.5, y - 0.5) <= 0.46 },
  { colour: kWay, inside: (x, y) => segmentDistance(x, y, 0.3, 0.66, 0.7, 0.4) <= 0.045 },
  ...house(0.3, 0.64, 0.13, kBlue),
  ...house(0.7, 0.4, 0.11, kRed),
];

function colourAt(x, y) {
  let c = kShapes[0].colour;
  for (const shape of kShapes) if (shape.inside(x, y)) c = shape.colour;
  return c;
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size) {
  const rows = Buffer.alloc(size * (1 + size * 3));
  for (let py = 0; py < size; ++py) {
    const row = py * (1 + size * 3);
    rows[row] = 0;  // no filter
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < kSamples; ++sy)
        for (let sx = 0; sx < kSamples; ++sx) {
          const c = colourAt((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size);
          for (let i = 0; i < 3; ++i) sum[i] += c[i];
        }
      for (let i = 0; i < 3; ++i) rows[row + 1 + px * 3 + i] = Math.round(sum[i] / (kSamples * kSamples));
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

const out = process.argv[2];
if (!out) {
  console.error('usage: node draw_icons.js OUT-FOLDER');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
for (const size of kSizes) fs.writeFileSync(path.join(out, 'icon-' + size + '.png'), png(size));
