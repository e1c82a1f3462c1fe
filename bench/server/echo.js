'use strict';
// The bare socket.io server the game server is measured against: each "answer" goes back to
// the sender's room of 8 as "votesCasted", the same fan-out a vote has, and nothing else.
//   node echo.js PORT   (0: a free port; prints "listening on PORT")

const http = require('node:http');
const { Server } = require(require.resolve('socket.io', { paths: [`${__dirname}/../../server`] }));

const httpServer = http.createServer();
const io = new Server(httpServer, { path: '/socket.io/', serveClient: false });
io.on('connection', (socket) => {
  const room = String(socket.handshake.query.room || '');
  const id = String(socket.handshake.query.user_id || '');
  socket.join(room);
  socket.on('answer', (p) => {
    io.to(room).emit('votesCasted', { location: p && p.location, votedTo: p && p.votedTo, userId: id });
  });
});
httpServer.listen(Number(process.argv[2] || 0), '127.0.0.1', () => {
  process.stdout.write(`listening on ${httpServer.address().port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
