'use strict';
// The official socket.io-client against the same server, same measurements as LiveBench:
//   node live.js URL rtt|flood COUNT
const { io } = require('socket.io-client');

const [url, mode, countText] = process.argv.slice(2);
const count = Math.max(1, Number(countText));
const warmup = Math.min(200, Math.floor(count / 10));
const socket = io(url, { transports: ['websocket'], reconnection: false });

function done(obj) {
  console.log(JSON.stringify({ client: 'socket.io-client', mode, ...obj }));
  socket.close();
  process.exit(0);
}

socket.on('connect_error', (e) => { console.error('connect error', e.message); process.exit(1); });
socket.on('connect', async () => {
  if (mode === 'rtt') {
    const rtts = [];
    for (let i = 0; i < count + warmup; i++) {
      const t0 = process.hrtime.bigint();
      await new Promise((resolve) => socket.emit('ping', i, resolve));
      if (i >= warmup) rtts.push(Number(process.hrtime.bigint() - t0) / 1000);
    }
    rtts.sort((a, b) => a - b);
    done({ count: rtts.length, median_us: rtts[rtts.length >> 1], p95_us: rtts[Math.floor(rtts.length * 0.95)],
      p99_us: rtts[Math.floor(rtts.length * 0.99)],
      mean_us: rtts.reduce((a, b) => a + b, 0) / rtts.length });
  } else {
    let received = 0;
    socket.on('flood', (...args) => { received += args.length; });
    socket.on('flood_done', () => {
      const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
      const cpu = process.cpuUsage(cpu0);
      done({ count: received, events_per_s: received / seconds, cpu_us_per_event: (cpu.user + cpu.system) / Math.max(1, received) });
    });
    const t0 = process.hrtime.bigint();
    const cpu0 = process.cpuUsage();
    socket.emit('flood', count, { userId: 'a1b2c3d4_e5f6', votedTo: 'f6e5d4c3_b2a1' });
  }
});
setTimeout(() => { console.error('bench: no result within 120 s'); process.exit(1); }, 120000).unref();
