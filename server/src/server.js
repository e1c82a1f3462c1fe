'use strict';
// Puts the pieces together: HTTP server, REST app, Socket.IO on "/socket.io/", the game.

const http = require('node:http');
const os = require('node:os');
const { Server } = require('socket.io');
const { log } = require('./log');
const { loadContent, QuestionBank } = require('./content');
const { Store } = require('./store');
const { Game, hashSeatSecret } = require('./game');
const { createRestApp } = require('./rest');
const { Cluster, RedisStore, Router } = require('./cluster');
const { createAdapter } = require('@socket.io/redis-adapter');

const USER_ID = /^[A-Za-z0-9_-]{1,128}$/;
const SEAT_SECRET = /^[A-Za-z0-9_-]{16,256}$/;

function lanAddress() {
  for (const list of Object.values(os.networkInterfaces())) {
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) return a.address;
  }
  return '127.0.0.1';
}

async function startServer(settings) {
  const content = loadContent();
  for (const p of content.problems) log.warn(`content: ${p}`);
  log.info(`content: ${content.levels.length} levels, ${content.themes.size} themes`);
  const bank = new QuestionBank(content);
  // With --redis the rooms live in Redis and any node may hold a player's socket.
  let cluster = null;
  if (settings.redis) {
    cluster = new Cluster(settings, log);
    await cluster.start();
  }
  const store = cluster
    ? new RedisStore(cluster, log)
    : new Store(settings.dataDir, { snapshotEvery: settings.snapshotEvery, fsync: settings.fsync, log });

  const sockets = new Map(); // player id -> its current socket on this node
  const toPlayer = (id) => `player:${id}`;
  const emitTo = (target, event, payload) => (payload === undefined ? target.emit(event) : target.emit(event, payload));
  const out = cluster ? {
    send(id, event, payload) {
      emitTo(io.to(toPlayer(id)), event, payload);
      return true;
    },
    sendAll(ids, event, payload) {
      if (ids.length) emitTo(io.to(ids.map(toPlayer)), event, payload);
    },
    error(id, code, message) {
      io.of('/').adapter.broadcast({ type: 4, data: { code, message } }, { rooms: new Set([toPlayer(id)]), except: new Set(), flags: {} });
    },
  } : {
    send(id, event, payload) {
      const s = sockets.get(id);
      if (!s) return false;
      if (payload === undefined) s.emit(event);
      else s.emit(event, payload);
      return true;
    },
    sendAll(ids, event, payload) {
      const to = [];
      for (const id of ids) {
        const s = sockets.get(id);
        if (s) to.push(s.id);
      }
      if (to.length === 0) return;
      const target = io.local.to(to);
      if (payload === undefined) target.emit(event);
      else target.emit(event, payload);
    },
    // A CONNECT_ERROR packet on the open socket, e.g. 44{"code":404,"message":"…"}.
    error(id, code, message) {
      const s = sockets.get(id);
      if (s) s.packet({ type: 4, data: { code, message } });
    },
  };
  const game = new Game({ settings, bank, store, out, log });
  game.restore({ worker: !cluster });
  let router = null;
  if (cluster) {
    game.pins = cluster;
    store.onLost = (pin) => game.dropRoom(pin, 'another node owns it now');
    router = new Router({
      cluster, game, log,
      // Closes the transport, not the session: the client reconnects and rejoins by itself.
      dropTransport: (id, except) => { const s = sockets.get(id); if (s && s.id !== except) s.conn.close(); },
    });
  }

  let advertised = settings.host;
  const app = createRestApp({ settings, log, baseUrlFor: (req) => baseUrlFor(req) });
  const httpServer = http.createServer(app);
  const io = new Server(httpServer, {
    path: '/socket.io/',
    serveClient: false,
    maxHttpBufferSize: settings.maxMessage,
  });
  if (cluster) io.adapter(createAdapter(cluster.pub, cluster.adapterSub, { key: 'whovote:sio' }));

  function publicBase() {
    return settings.publicUrl || `http://${advertised}:${httpServer.address().port}`;
  }
  // Pictures are addressed the way this client reached us, unless a public address is set.
  function baseUrlFor(req) {
    if (settings.publicUrl) return settings.publicUrl;
    const host = req.headers.host;
    return host && /^[A-Za-z0-9.:[\]-]{1,255}$/.test(host) ? `http://${host}` : publicBase();
  }

  io.use((socket, next) => {
    const id = socket.handshake.query.user_id;
    if (typeof id !== 'string' || !USER_ID.test(id)) {
      log.warn(`connection from ${socket.handshake.address} refused: user_id ${id === undefined ? 'missing' : 'malformed'}`);
      return next(new Error('The query parameter user_id (letters, digits, "_" or "-") is required'));
    }
    // Handshake auth {"seat": "<secret>"}: optional, and anything else in auth is ignored.
    const auth = socket.handshake.auth;
    const seat = auth && typeof auth === 'object' ? auth.seat : undefined;
    if (seat !== undefined && seat !== null && (typeof seat !== 'string' || !SEAT_SECRET.test(seat))) {
      log.warn(`player=${id} connection refused: malformed seat secret`);
      return next(new Error('The seat secret in the handshake auth must be 16 to 256 letters, digits, "_" or "-"'));
    }
    socket.data.seatHash = seat ? hashSeatSecret(seat) : null;
    next();
  });

  // Clients list what they take beyond the base protocol, e.g. features=hostChanged.
  function featuresOf(socket) {
    const f = socket.handshake.query.features;
    return typeof f === 'string' ? f.slice(0, 200).split(',') : [];
  }

  io.on('connection', (socket) => (cluster ? onClusterConnection(socket) : onConnection(socket)));

  // One node among several: the player's events go to the owner of its room, in order.
  function onClusterConnection(socket) {
    const id = socket.handshake.query.user_id;
    const previous = sockets.get(id);
    // A newer connection takes over, wherever the old one is.
    io.in(toPlayer(id)).except(socket.id).disconnectSockets(true);
    sockets.set(id, socket);
    if (previous && previous !== socket) log.info(`player=${id} has a newer connection; closing the old one`);
    socket.join(toPlayer(id));
    let chain = Promise.resolve();
    const step = (what, fn) => {
      chain = chain.then(fn).catch((err) => log.error(`player=${id} ${what} failed: ${err.stack || err}`));
    };
    const hostChanged = featuresOf(socket).includes('hostChanged');
    try {
      game.onConnect(id, { hostChanged });
    } catch (err) {
      log.error(`player=${id} connect failed: ${err.stack || err}`);
    }
    router.connected(id, socket.id);
    socket.onAny((event, ...args) => {
      const payload = typeof args[0] === 'function' ? undefined : args[0];
      step(`event ${String(event).slice(0, 40)}`, () => router.route(id, socket.id, event, payload, () => socket.connected, hostChanged));
    });
    socket.on('disconnect', (reason) => {
      if (sockets.get(id) === socket) sockets.delete(id);
      step('disconnect', () => router.disconnected(id, socket.id, reason));
    });
  }

  function onConnection(socket) {
    const id = socket.handshake.query.user_id;
    const refusal = game.admit(id, socket.data.seatHash);
    if (refusal) {
      // The player who holds the seat keeps it; this connection is told why and let go (a
      // DISCONNECT, so the client does not retry).
      log.warn(`player=${id} connection refused (${refusal.code}): ${refusal.message}`);
      socket.packet({ type: 4, data: refusal });
      socket.disconnect();
      return;
    }
    const previous = sockets.get(id);
    sockets.set(id, socket);
    if (previous && previous !== socket) {
      log.info(`player=${id} has a newer connection; closing the old one`);
      previous.disconnect(true);
    }
    socket.onAny((event, ...args) => {
      const payload = typeof args[0] === 'function' ? undefined : args[0];
      try {
        game.handle(id, event, payload);
      } catch (err) {
        log.error(`player=${id} event ${String(event).slice(0, 40)} failed: ${err.stack || err}`);
      }
    });
    socket.on('disconnect', (reason) => {
      if (sockets.get(id) !== socket) return; // replaced by a newer connection
      sockets.delete(id);
      try {
        game.onDisconnect(id, reason);
      } catch (err) {
        log.error(`player=${id} disconnect failed: ${err.stack || err}`);
      }
    });
    try {
      game.onConnect(id, { hostChanged: featuresOf(socket).includes('hostChanged'), seatHash: socket.data.seatHash });
    } catch (err) {
      log.error(`player=${id} connect failed: ${err.stack || err}`);
    }
  }

  await new Promise((resolve, reject) => {
    httpServer.once('error', reject);
    httpServer.listen(settings.port, settings.host, resolve);
  });
  const port = httpServer.address().port;
  if (settings.host === '0.0.0.0' || settings.host === '::') advertised = lanAddress();
  game.setBotBase(publicBase());
  game.setJoinBase(publicBase());
  log.info(`listening on http://${settings.host}:${port}`);
  if (advertised !== settings.host) {
    log.info(`players on this network connect to http://${advertised}:${port}`);
  }

  let stopping = null;
  function stop() {
    if (!stopping) {
      stopping = game.stop()
        .then(() => new Promise((resolve) => io.close(() => resolve())))
        .then(() => cluster && cluster.stop());
    }
    return stopping;
  }
  return { port, game, io, httpServer, stop };
}

module.exports = { startServer };
