'use strict';
// The smallest front door: each new TCP connection goes to the next live node in turn (a
// node that refuses the connection is skipped). WebSocket-only clients need no stickiness.

const net = require('node:net');

function startFrontDoor(nodes) {
  let turn = 0;
  const open = new Set();
  const server = net.createServer((client) => {
    open.add(client);
    client.on('close', () => open.delete(client));
    client.pause();
    const tryNode = (left) => {
      if (left === 0) return client.destroy();
      const node = nodes[turn++ % nodes.length];
      const upstream = net.connect(node.port, '127.0.0.1');
      upstream.once('error', () => { upstream.destroy(); tryNode(left - 1); });
      upstream.once('connect', () => {
        upstream.removeAllListeners('error');
        open.add(upstream);
        upstream.on('close', () => { open.delete(upstream); client.destroy(); });
        upstream.on('error', () => client.destroy());
        client.on('error', () => upstream.destroy());
        client.on('close', () => upstream.destroy());
        client.pipe(upstream);
        upstream.pipe(client);
        client.resume();
      });
      return undefined;
    };
    tryNode(nodes.length);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        port,
        url: `http://127.0.0.1:${port}`,
        // Which node the next connection goes to.
        set next(i) { turn = i; },
        kill: async () => {
          for (const s of open) s.destroy();
          await new Promise((r) => server.close(r));
        },
      });
    });
  });
}

module.exports = { startFrontDoor };
