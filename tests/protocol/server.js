'use strict';
// A bare socket.io 4.8 server for the protocol tests and the benchmark: no game, only
// behaviours a test can trigger by emitting events. It reports what it sees as JSON lines on
// standard output ({"ev":"listening","port":N} first).
//
// Options (argv --name=value, or the environment variable in brackets):
//   --port=N (SIO_PORT, 0 = any free port)     --path=P (SIO_PATH, default /socket.io/)
//   --ping-interval=MS (SIO_PING_INTERVAL)      --ping-timeout=MS (SIO_PING_TIMEOUT)
//   --max-buffer=BYTES (SIO_MAX_BUFFER)         --transports=websocket,polling (SIO_TRANSPORTS)
//   --no-upgrades (SIO_NO_UPGRADES=1)           --early: a middleware emits "early" before the
//   --refuse: a middleware refuses every connection with {message, data}  connect acknowledgement
//   --quiet: report only listening and connection lines (benchmarks)
//   --tls-key=FILE --tls-cert=FILE: serve HTTPS/WSS with that key and certificate
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const { Server } = require('socket.io');

function option(name, env, fallback) {
  const prefix = `--${name}=`;
  const arg = process.argv.find((a) => a === `--${name}` || a.startsWith(prefix));
  if (arg !== undefined) return arg === `--${name}` ? true : arg.slice(prefix.length);
  if (env && process.env[env] !== undefined) return process.env[env];
  return fallback;
}

const port = Number(option('port', 'SIO_PORT', 0));
const quiet = !!option('quiet', null, false);
const opts = {
  path: option('path', 'SIO_PATH', '/socket.io/'),
  pingInterval: Number(option('ping-interval', 'SIO_PING_INTERVAL', 25000)),
  pingTimeout: Number(option('ping-timeout', 'SIO_PING_TIMEOUT', 20000)),
  maxHttpBufferSize: Number(option('max-buffer', 'SIO_MAX_BUFFER', 1e6)),
  transports: String(option('transports', 'SIO_TRANSPORTS', 'polling,websocket')).split(','),
  allowUpgrades: !(option('no-upgrades', null, false) || process.env.SIO_NO_UPGRADES === '1'),
};

function report(obj) {
  process.stdout.write(JSON.stringify(obj) + '\n');
}

const tlsKey = option('tls-key', null, null);
const tlsCert = option('tls-cert', null, null);
const httpServer = tlsKey && tlsCert
  ? https.createServer({ key: fs.readFileSync(tlsKey), cert: fs.readFileSync(tlsCert) })
  : http.createServer();
const io = new Server(httpServer, opts);

if (option('early', null, false)) {
  io.use((socket, next) => {
    // Written before the connect acknowledgement: the client must hold it, not lose it.
    socket.emit('early', { before: 'ack' });
    setTimeout(next, 50);
  });
}
if (option('refuse', null, false)) {
  io.use((socket, next) => {
    const err = new Error('not allowed');
    err.data = { reason: 'refused by test server' };
    next(err);
  });
}

io.on('connection', (socket) => {
  const conn = socket.conn;
  report({
    ev: 'connection', id: socket.id, eioSid: conn.id, query: socket.handshake.query,
    auth: socket.handshake.auth, transport: conn.transport.name,
  });
  let pongs = 0;
  conn.on('packet', (p) => {
    if (p.type === 'pong') { pongs++; if (!quiet) report({ ev: 'pong', id: socket.id, count: pongs }); }
  });
  conn.on('upgrade', (t) => report({ ev: 'upgrade', id: socket.id, transport: t.name }));
  socket.on('disconnect', (reason) => report({ ev: 'disconnect', id: socket.id, reason }));

  const timers = [];
  socket.on('disconnect', () => timers.forEach(clearInterval));

  socket.onAny((name, ...args) => {
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    if (!quiet) report({ ev: 'event', id: socket.id, name, args, ack: !!ack });
    switch (name) {
      case 'echo':
        socket.emit('echo', ...args);
        if (ack) ack(...args);
        break;
      case 'ping':  // benchmark round trip
        if (ack) ack(...args);
        break;
      case 'bare':
        socket.emit('s', 'ABC123');
        socket.emit('n', 3);
        socket.emit('a', [1, 2, 3]);
        socket.emit('o', { a: 1 });
        socket.emit('none');
        socket.emit('multi', 1, 'two', { x: 3 });
        break;
      case 'askAck':
        socket.timeout(10000).emit('needAck', ...args, (err, ...reply) => {
          report({ ev: 'ackReply', id: socket.id, error: err ? String(err.message || err) : null, args: reply });
        });
        break;
      case 'bye':
        socket.disconnect(true);
        break;
      case 'error404': {
        // Our game server's own error object in a type-4 packet on a connected socket.
        const onPacket = (p) => {
          if (p.type === 'message' && typeof p.data === 'string' && p.data.startsWith('4')) {
            conn.off('packetCreate', onPacket);
            report({ ev: 'wire', id: socket.id, data: p.data });
          }
        };
        conn.on('packetCreate', onPacket);
        socket.packet({ type: 4, data: { code: 404, message: 'Room not found' } });
        break;
      }
      case 'drop':
        conn.close();
        break;
      case 'raw':  // a Socket.IO packet as text, however malformed
        conn.write(String(args[0]));
        break;
      case 'rawFrame':  // a whole Engine.IO frame on the WebSocket
        if (conn.transport.name === 'websocket') conn.transport.socket.send(String(args[0]));
        else report({ ev: 'error', message: 'rawFrame needs the websocket transport' });
        break;
      case 'stopPings': {
        // The server goes on sending events but no more pings (and stops expecting pongs): the
        // client must still declare the link dead.
        const send = conn.sendPacket.bind(conn);
        conn.sendPacket = (type, ...rest) => { if (type !== 'ping') send(type, ...rest); };
        conn.resetPingTimeout = () => {};
        let n = 0;
        timers.push(setInterval(() => socket.emit('tick', ++n), 50));
        break;
      }
      case 'whoami':
        socket.emit('whoami', { id: socket.id, transport: conn.transport.name, query: socket.handshake.query });
        break;
      case 'flood': {  // benchmark: n events with one payload
        const n = Number(args[0]) || 0;
        for (let i = 0; i < n; i++) socket.emit('flood', args[1]);
        socket.emit('flood_done', n);
        break;
      }
      default:
        break;
    }
  });
});

httpServer.listen(port, '127.0.0.1', () => {
  report({ ev: 'listening', port: httpServer.address().port });
});
process.on('SIGTERM', () => process.exit(0));
