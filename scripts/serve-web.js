'use strict';
// Serves the browser build's folder on 127.0.0.1 (a secure context, so the service worker may run).
//   node scripts/serve-web.js FOLDER [--port N]   (port 0: any free one); prints the address once listening.
// GET and HEAD only. A file with a precompressed twin (FILE.br, FILE.gz, written by the build) is sent
// compressed to a browser that takes that encoding. Every answer carries an ETag, so a browser or the
// service worker that has the file already gets "304 Not Modified" instead of the bytes again.
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml',
};
const kMaxPort = 65535;
// Best first.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

function takesEncoding(header, name) {
  return String(header || '').split(',').some((part) => {
    const [token, ...params] = part.trim().split(';');
    if (token.trim().toLowerCase() !== name) return false;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

function answer(response, status, text, headers = {}) {
  if (response.headersSent) {
    response.destroy();  // the body was under way: cut it, so the browser sees a short file, not a whole one
    return;
  }
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  response.end(text);
}

// Opens the file itself before looking at it, so a file removed or made unreadable after the name was
// checked is an answer (404, 500), never an exception that ends the server.
function openFile(file, callback, noLinks) {
  fs.open(file, noLinks ? fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW : 'r', (error, fd) => {
    if (error) return callback(error);
    fs.fstat(fd, (statError, stat) => {
      if (statError) {
        fs.close(fd, () => callback(statError));
        return;
      }
      callback(null, fd, stat);
    });
  });
}

function statusOf(error) {
  return error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 404 : 500;
}

function serve(root, port) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer(response, 405, 'only GET and HEAD\n', { Allow: 'GET, HEAD' });
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      answer(response, 400, 'bad address\n');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    // Only files inside the folder: no "..", no links out of it.
    const file = path.join(base, path.normalize(name));
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      answer(response, 404, 'not found\n');
      return;
    }
    if (real !== base && !real.startsWith(base + path.sep)) {
      answer(response, 403, 'forbidden\n');
      return;
    }
    const type = kTypes[path.extname(real)] || 'application/octet-stream';
    const wanted = kEncodings.filter(([encoding]) => takesEncoding(request.headers['accept-encoding'], encoding));
    // The first twin that opens; the plain file when none does.
    const tryNext = (i) => {
      const [encoding, suffix] = i < wanted.length ? wanted[i] : [null, ''];
      openFile(real + suffix, (error, fd, stat) => {
        if (error || !stat.isFile()) {
          if (fd !== undefined) fs.close(fd, () => {});
          if (encoding) return tryNext(i + 1);
          answer(response, error ? statusOf(error) : 404, error && statusOf(error) === 500 ? 'cannot read the file\n' : 'not found\n');
          if (error && statusOf(error) === 500) console.error('serve: ' + name + ': ' + error.message);
          return;
        }
        send(request, response, { fd, stat, type, encoding, name });
      }, !!encoding);  // a twin is never a link: it could lead out of the folder
    };
    tryNext(0);
  });
  // A client that goes away mid-answer is no fault of the server's.
  server.on('clientError', (error, socket) => socket.destroy());
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

function send(request, response, { fd, stat, type, encoding, name }) {
  const etag = '"' + stat.size.toString(16) + '-' + Math.floor(stat.mtimeMs).toString(16) + (encoding ? '-' + encoding : '') + '"';
  const headers = {
    'Content-Type': type,
    'Cache-Control': 'no-cache',
    ETag: etag,
    'Last-Modified': stat.mtime.toUTCString(),
    Vary: 'Accept-Encoding',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  const seen = String(request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (seen.includes(etag) || seen.includes('*')) {
    fs.close(fd, () => {});
    response.writeHead(304, headers).end();
    return;
  }
  headers['Content-Length'] = stat.size;
  if (request.method === 'HEAD') {
    fs.close(fd, () => {});
    response.writeHead(200, headers).end();
    return;
  }
  // No more than the length the headers promise, whatever the file does meanwhile; a file that shrank
  // is cut short on the wire, so the browser never takes it for whole.
  const stream = fs.createReadStream(null, { fd, autoClose: true, start: 0, end: Math.max(0, stat.size - 1) });
  let sent = 0;
  stream.on('error', (error) => {
    console.error('serve: ' + name + ': ' + error.message);
    answer(response, statusOf(error), 'cannot read the file\n');
  });
  // Headers go with the first bytes, so a file that fails before them still gets its error status.
  stream.on('data', (chunk) => {
    if (stat.size === 0) return;
    if (!response.headersSent) response.writeHead(200, headers);
    sent += chunk.length;
    if (!response.write(chunk)) {
      stream.pause();
      response.once('drain', () => stream.resume());
    }
  });
  stream.on('end', () => {
    if (sent !== stat.size) {
      answer(response, 500, 'the file changed while it was read\n');
      return;
    }
    if (!response.headersSent) response.writeHead(200, headers);
    response.end();
  });
  response.on('close', () => stream.destroy());
}

// The command line: FOLDER [--port N]. Null and the message when it is not one.
function parseArgs(args) {
  const usage = 'usage: node scripts/serve-web.js FOLDER [--port N]   (N from 0 to ' + kMaxPort + ')';
  let root = null;
  let port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') {
      const text = args[++i];
      if (text === undefined || !/^[0-9]{1,5}$/.test(text) || Number(text) > kMaxPort)
        return { error: '--port takes a number from 0 to ' + kMaxPort + ', not ' + JSON.stringify(text ?? '') + '\n' + usage };
      port = Number(text);
    } else if (root === null && !args[i].startsWith('--')) {
      root = args[i];
    } else {
      return { error: 'unexpected argument ' + JSON.stringify(args[i]) + '\n' + usage };
    }
  }
  if (root === null) return { error: 'no folder given\n' + usage };
  let stat = null;
  try {
    stat = fs.statSync(root);
  } catch (e) {
    return { error: root + ': ' + (e.code === 'ENOENT' ? 'no such folder' : e.message) };
  }
  if (!stat.isDirectory()) return { error: root + ': not a folder' };
  return { root, port };
}

module.exports = { serve, parseArgs };

if (require.main === module) {
  const parsed = parseArgs(process.argv.slice(2));
  if (parsed.error) {
    console.error('serve: ' + parsed.error);
    process.exit(2);
  }
  serve(parsed.root, parsed.port).then((server) => {
    console.log('Waybound is served at http://127.0.0.1:' + server.address().port + '/');
  }, (error) => {
    console.error('serve: port ' + parsed.port + ': ' + error.message);
    process.exit(2);
  });
}
