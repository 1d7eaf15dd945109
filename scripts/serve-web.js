'use strict';
// Serves the browser build's folder on 127.0.0.1 (a secure context, so the service worker may run).
//   node scripts/serve-web.js FOLDER [--port N]   (port 0: any free one); prints the address once listening.
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml',
};
const kMaxPort = 65535;

function serve(root, port) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    // Only files inside the folder: no "..", no links out of it.
    const file = path.join(base, path.normalize(name));
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      response.writeHead(404).end('not found');
      return;
    }
    if (real !== base && !real.startsWith(base + path.sep)) {
      response.writeHead(403).end('forbidden');
      return;
    }
    fs.stat(real, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404).end('not found');
        return;
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(real)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') response.end();
      else fs.createReadStream(real).pipe(response);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  const root = args[0];
  const at = args.indexOf('--port');
  const port = at >= 0 ? Number(args[at + 1]) : 8080;
  if (!root || !Number.isInteger(port) || port < 0 || port > kMaxPort) {
    console.error('usage: node scripts/serve-web.js FOLDER [--port N]   (N from 0 to ' + kMaxPort + ')');
    process.exit(2);
  }
  serve(root, port).then((server) => {
    console.log('Waybound is served at http://127.0.0.1:' + server.address().port + '/');
  }, (error) => {
    console.error('serve: ' + error.message);
    process.exit(1);
  });
}
