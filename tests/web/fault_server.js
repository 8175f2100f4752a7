// A small web server for a built page that damages what it sends, file by file, the ways a server
// or a network does: a file cut short (its length told truly, or a length that lies), a file of the
// right size with other bytes, a connection cut halfway, a slow answer, no answer at all, a server
// error, a missing file. It speaks HTTP over plain sockets, so that nothing between it and the
// browser mends what it breaks, and logs every request.
//
//   const server = await faultyServer(dist);
//   server.damage('ufo.data', { kind: 'cut', times: 1 });   // the next answer only
//   server.repair();                                         // every file whole again
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { Types } from './harness.js';

// The ways an answer can be damaged.
export const Kinds = ['cut', 'lying-length', 'other-bytes', 'connection-cut', 'slow', 'no-answer', 'server-error', 'missing'];

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The folder (changeable with deploy) served below prefix on 127.0.0.1. The page and its worker
// are always asked of the server anew, the other files may be kept an hour, as sites do; or every
// file gets the one cacheControl given.
export async function faultyServer(folder, { prefix = '/', cacheControl = null } = {}) {
  let root = folder;
  const faults = new Map(); // name -> { kind, times, delayMs, pieces }
  const log = []; // { name, url, headers, fault }
  const sockets = new Set();
  const held = new Set(); // the sockets of answers never given

  function headerBlock(status, headers) {
    return `HTTP/1.1 ${status}\r\n${Object.entries(headers).map(([k, v]) => `${k}: ${v}\r\n`).join('')}\r\n`;
  }
  function plain(socket, status) {
    socket.end(headerBlock(status, { 'Content-Length': 0, Connection: 'close' }));
  }

  async function answer(socket, target, headers) {
    const url = new URL(target, 'http://x');
    const pathname = decodeURIComponent(url.pathname);
    if (!pathname.startsWith(prefix)) return plain(socket, '404 Not Found');
    const name = pathname.slice(prefix.length).replace(/^\/+/, '') || 'index.html';
    const fault = faults.get(name) || faults.get('*');
    const kind = fault && fault.times > 0 ? fault.kind : null;
    if (kind) fault.times--;
    log.push({ name, url: target, headers, fault: kind });
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || kind === 'missing' || !fs.existsSync(file)) return plain(socket, '404 Not Found');
    if (kind === 'no-answer') {
      held.add(socket);
      return undefined;
    }
    if (kind === 'server-error') return plain(socket, '500 Internal Server Error');
    let bytes = fs.readFileSync(file);
    const half = bytes.length >> 1;
    let length = bytes.length;
    if (kind === 'cut') {
      bytes = bytes.subarray(0, half);
      length = half;
    } else if (kind === 'lying-length') {
      length = half; // the browser takes the length told and leaves the rest
    } else if (kind === 'other-bytes') {
      bytes = Buffer.from(bytes);
      for (let i = half; i < Math.min(bytes.length, half + 16); i++) bytes[i] ^= 0xff;
    }
    const revalidate = name === 'index.html' || name === 'sw.js';
    const head = headerBlock('200 OK', {
      'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': length,
      'Cache-Control': cacheControl || (revalidate ? 'no-cache' : 'max-age=3600'),
      Connection: 'close',
    });
    if (kind === 'slow') {
      await pause(fault.delayMs);
      socket.write(head);
      const pieces = fault.pieces || 1;
      for (let i = 0; i < pieces && !socket.destroyed; i++) {
        if (i) await pause(fault.gapMs || 0);
        socket.write(bytes.subarray(Math.floor(i * bytes.length / pieces), Math.floor((i + 1) * bytes.length / pieces)));
      }
      return socket.end();
    }
    if (kind === 'connection-cut') {
      socket.write(head);
      socket.write(bytes.subarray(0, half));
      await pause(100);
      return socket.destroy();
    }
    socket.write(head);
    return socket.end(bytes);
  }

  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      sockets.delete(socket);
      held.delete(socket);
    });
    socket.on('error', () => {});
    let text = '';
    socket.on('data', (chunk) => {
      if (text === null) return;
      text += chunk.toString('latin1');
      const end = text.indexOf('\r\n\r\n');
      if (end < 0) return;
      const [line, ...fields] = text.slice(0, end).split('\r\n');
      text = null; // one request a connection: every answer closes it
      const headers = Object.fromEntries(fields.map((field) => {
        const colon = field.indexOf(':');
        return [field.slice(0, colon).trim().toLowerCase(), field.slice(colon + 1).trim()];
      }));
      const [method, target] = line.split(' ');
      if (method !== 'GET') return plain(socket, '405 Method Not Allowed');
      answer(socket, target, headers).catch(() => socket.destroy());
      return undefined;
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });

  let closed = null;
  return {
    url: `http://127.0.0.1:${server.address().port}${prefix}`,
    log,
    // Damages the answers for one file ('*': every file): times is how many (all, unless told); a
    // slow answer comes after delayMs, in pieces gapMs apart.
    damage(name, { kind, times = Infinity, delayMs = 3000, pieces = 1, gapMs = 0 }) {
      if (!Kinds.includes(kind)) throw new Error(`no such damage: ${kind}`);
      faults.set(name, { kind, times, delayMs, pieces, gapMs });
    },
    // Every file whole again; answers held back are cut, as when a server is restarted.
    repair() {
      faults.clear();
      for (const socket of held) socket.destroy();
    },
    // Serves another folder from now on, as a new build copied over the old one.
    deploy(other) {
      root = other;
    },
    requestsOf(name) {
      return log.filter((entry) => entry.name === name);
    },
    close() {
      if (!closed) {
        closed = new Promise((resolve) => server.close(resolve));
        for (const socket of sockets) socket.destroy();
      }
      return closed;
    },
  };
}
