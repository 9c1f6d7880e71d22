// A tiny static server for the web build: serves the files of one folder and nothing else.
// Usage: node scripts/web-server.mjs DIR [HOST] [PORT]   (defaults 127.0.0.1 and 8080)
import {createServer} from 'node:http';
import {createReadStream, realpathSync, statSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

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
    if (path.dirname(real) !== root || !statSync(real).isFile()) {
      return null;
    }
    return real;
  } catch {
    return null;
  }
}

// Serves dir on host:port (0: any free port); resolves to the listening server.
export function serve(dir, host = '127.0.0.1', port = 8080) {
  const root = realpathSync(dir);
  const server = createServer((request, response) => {
    const file = request.method === 'GET' || request.method === 'HEAD'
        ? resolveInside(root, request.url || '/') : null;
    if (file === null) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)],
      'Content-Length': statSync(file).size,
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    });
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, host = '127.0.0.1', portText = '8080'] = process.argv.slice(2);
  const port = Number(portText);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node scripts/web-server.mjs DIR [HOST] [PORT]');
    process.exit(2);
  }
  serve(dir, host, port).then((server) => {
    const address = server.address();
    const shown = address.family === 'IPv6' ? `[${address.address}]` : address.address;
    console.log(`DotWeave is served at http://${shown}:${address.port}/ (only the game's files; Ctrl-C stops)`);
  }, (error) => {
    console.error(`cannot serve on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
}
