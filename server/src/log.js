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

function line(level, text) {
  const out = `${new Date().toISOString()} ${level} ${text}\n`;
  (level === 'ERROR' || level === 'WARN' ? process.stderr : process.stdout).write(out);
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
