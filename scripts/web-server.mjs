// A small static server for the web site: serves the files of one folder and nothing else, and
// stays up whatever its clients do. Every download is piped, so one that a client abandons
// closes its file at once; a client that stops reading or sends its request too slowly is
// dropped after a while; past 200 connections new ones are turned away until old ones go; any
// error ends that one request, never the server.
//
// Usage: node scripts/web-server.mjs DIR [HOST] [PORT] [--idle-seconds N] [--header-seconds N]
//   (defaults 127.0.0.1, 8080, 20 s without progress on a download, 10 s for a request's head)
import {createServer} from 'node:http';
import {constants, realpathSync} from 'node:fs';
import {open} from 'node:fs/promises';
import path from 'node:path';
import {pipeline} from 'node:stream';
import {fileURLToPath} from 'node:url';
import {parseArgs} from 'node:util';
import {createGzip} from 'node:zlib';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.bin': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};
// Compressed here, as any web host does; the .bin files come compressed already.
const kCompressed = new Set(['.html', '.js', '.webmanifest']);
// Files whose name carries a hash of their content never change under that name.
const kHashedName = /\.[0-9a-f]{12}\.bin$/;

// The path of a request inside root, or null for anything else (other folders, links out of
// root, files the page does not use).
function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) {
    return null;
  }
  const relative = decoded === '/' ? 'index.html' : decoded.replace(/^\/+/, '');
  const wanted = path.resolve(root, relative);
  if (!kTypes[path.extname(wanted)]) {
    return null;
  }
  try {
    const real = realpathSync(wanted);
    return path.dirname(real) === root ? real : null;
  } catch {
    return null;
  }
}

function plainAnswer(response, status, text) {
  if (!response.headersSent) {
    response.writeHead(status, {'Content-Type': 'text/plain', 'Connection': 'close'});
  }
  response.end(text);
}

async function answer(root, request, response) {
  const file = request.method === 'GET' || request.method === 'HEAD'
      ? resolveInside(root, request.url || '/') : null;
  if (file === null) {
    plainAnswer(response, 404, 'not found\n');
    return;
  }
  let handle;
  try {
    handle = await open(file, constants.O_RDONLY);
  } catch (error) {
    // Out of descriptors (or the file went away): this request fails, the server goes on.
    plainAnswer(response, error.code === 'ENOENT' ? 404 : 503, 'try again\n');
    return;
  }
  try {
    const info = await handle.stat();
    if (!info.isFile()) {
      plainAnswer(response, 404, 'not found\n');
      return;
    }
    if (response.destroyed) {
      return;
    }
    const extension = path.extname(file);
    const gzip = kCompressed.has(extension) && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    // One tag per file version and encoding: a cache never takes one for the other.
    const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${gzip ? '-gz' : ''}"`;
    const headers = {
      'Content-Type': kTypes[extension],
      'Cache-Control': kHashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': tag,
      'X-Content-Type-Options': 'nosniff',
    };
    if (kCompressed.has(extension)) {
      headers['Vary'] = 'Accept-Encoding';
    }
    if (request.headers['if-none-match'] === tag) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    if (gzip) {
      headers['Content-Encoding'] = 'gzip';
    } else {
      headers['Content-Length'] = info.size;
    }
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    const stream = handle.createReadStream();
    handle = null;  // the stream closes it now
    const stages = gzip ? [stream, createGzip(), response] : [stream, response];
    // Ends with the response, however it ends: finished, abandoned by the client, or failed.
    pipeline(...stages, () => {});
  } catch {
    plainAnswer(response, 503, 'try again\n');
  } finally {
    if (handle) {
      await handle.close().catch(() => {});
    }
  }
}

// Serves dir on host:port (0: any free port); resolves to the listening server. Timeouts in
// seconds: `idle` without progress on a connection, `header` for a request's head to arrive.
export function serve(dir, host = '127.0.0.1', port = 8080, {idle = 20, header = 10} = {}) {
  const root = realpathSync(dir);
  const server = createServer({
    headersTimeout: header * 1000,
    requestTimeout: 2 * header * 1000,
    connectionsCheckingInterval: Math.min(1000, header * 500),
    keepAliveTimeout: 5000,
  }, (request, response) => {
    answer(root, request, response).catch(() => plainAnswer(response, 503, 'try again\n'));
  });
  // A client that stops reading, or stops sending, is dropped (its download closes its file).
  server.setTimeout(idle * 1000, (socket) => socket.destroy());
  server.maxConnections = 200;
  // A connection the system cannot take (no descriptor left) is refused; the server goes on.
  server.on('clientError', (error, socket) => socket.destroy());
  let warned = false;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      server.on('error', (error) => {
        if (!warned) {
          warned = true;
          console.error(`web server: ${error.message} (the server goes on)`);
        }
      });
      resolve(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let parsed;
  try {
    parsed = parseArgs({allowPositionals: true, options: {
      'idle-seconds': {type: 'string', default: '20'},
      'header-seconds': {type: 'string', default: '10'},
    }});
  } catch {
    parsed = null;
  }
  const [dir, host = '127.0.0.1', portText = '8080'] = parsed ? parsed.positionals : [];
  const port = Number(portText);
  const idle = parsed ? Number(parsed.values['idle-seconds']) : NaN;
  const header = parsed ? Number(parsed.values['header-seconds']) : NaN;
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535 || !(idle > 0) || !(header > 0)) {
    console.error('usage: node scripts/web-server.mjs DIR [HOST] [PORT] [--idle-seconds N] [--header-seconds N]');
    process.exit(2);
  }
  serve(dir, host, port, {idle, header}).then((server) => {
    const address = server.address();
    const shown = address.family === 'IPv6' ? `[${address.address}]` : address.address;
    console.log(`DotWeave is served at http://${shown}:${address.port}/ (only the game's files; Ctrl-C stops)`);
  }, (error) => {
    console.error(`cannot serve on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
}
