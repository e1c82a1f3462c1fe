'use strict';
// One line per event, so the log of a game night can be read (and grepped) top to bottom.

const MAX_DETAIL = 300;

function clip(text) {
  const s = String(text).replace(/[\r\n]+/g, ' ');
  return s.length > MAX_DETAIL ? s.slice(0, MAX_DETAIL) + `…(${s.length} chars)` : s;
}

function detailOf(value) {
  if (value === undefined) return '';
  try {
    return clip(typeof value === 'string' ? JSON.stringify(value) : JSON.stringify(value));
  } catch {
    return '<unprintable>';
  }
}

// Lines of one turn of the event loop go out in one write per stream; whatever is left is
// written when the process exits.
const queued = { 1: [], 2: [] };
let flushing = false;

function flushLines() {
  flushing = false;
  for (const fd of [2, 1]) {
    if (queued[fd].length === 0) continue;
    const text = queued[fd].join('');
    queued[fd] = [];
    (fd === 1 ? process.stdout : process.stderr).write(text);
  }
}

process.on('exit', () => {
  const fs = require('node:fs');
  for (const fd of [1, 2]) {
    if (queued[fd].length === 0) continue;
    try { fs.writeSync(fd, queued[fd].join('')); } catch { /* nowhere to write */ }
    queued[fd] = [];
  }
});

let clock = { ms: -1, text: '' };
function timestamp() {
  const ms = Date.now();
  if (ms !== clock.ms) clock = { ms, text: new Date(ms).toISOString() };
  return clock.text;
}

function line(level, text) {
  queued[level === 'ERROR' || level === 'WARN' ? 2 : 1].push(`${timestamp()} ${level} ${text}\n`);
  if (!flushing) {
    flushing = true;
    setImmediate(flushLines);
  }
}

function where(ctx) {
  const parts = [];
  if (ctx && ctx.room) parts.push(`room=${ctx.room}`);
  if (ctx && ctx.player) parts.push(`player=${ctx.player}`);
  return parts.length ? parts.join(' ') + ' ' : '';
}

const log = {
  info: (text) => line('INFO', text),
  warn: (text) => line('WARN', text),
  error: (text) => line('ERROR', text),
  // Incoming socket event.
  recv: (ctx, event, payload) => line('INFO', `${where(ctx)}<- ${event} ${detailOf(payload)}`.trimEnd()),
  // Outgoing socket event.
  send: (ctx, event, payload) => line('INFO', `${where(ctx)}-> ${event} ${detailOf(payload)}`.trimEnd()),
  // An event that was refused or had no effect.
  ignored: (ctx, event, why) => line('WARN', `${where(ctx)}ignored ${event}: ${why}`),
};

module.exports = { log, clip };
