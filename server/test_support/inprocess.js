'use strict';
// A Game without a server process: the real store on a temporary folder, no sockets.

const { Store } = require('../src/store');
const { Game } = require('../src/game');
const { loadContent, QuestionBank } = require('../src/content');

let bank = null;
const quietLog = { info() {}, warn() {}, error() {}, recv() {}, send() {}, ignored() {} };

function recordingLog() {
  const lines = [];
  const add = (l) => lines.push(String(l));
  return { lines, info: add, warn: add, error: (l) => lines.push(`ERROR ${l}`), recv() {}, send() {}, ignored() {} };
}

const SETTINGS = {
  bots: 0, botDelay: 50, botGap: 50, botVoteDelay: 200, minPlayers: 2, roomSize: 12,
  timeLimit: 20000, questions: 4, grace: 60000,
};

// sent: [{id, event, payload}] of everything the game let out.
function makeGame(dir, { log = quietLog, settings = {}, store: storeOptions = {} } = {}) {
  if (!bank) bank = new QuestionBank(loadContent());
  const store = new Store(dir, { log, ...storeOptions });
  const sent = [];
  const out = {
    send: (id, event, payload) => { sent.push({ id, event, payload }); return true; },
    error: (id, code, message) => sent.push({ id, event: 'errorPacket', payload: { code, message } }),
  };
  const game = new Game({ settings: { ...SETTINGS, ...settings }, bank, store, out, log });
  return { game, store, sent };
}

module.exports = { makeGame, quietLog, recordingLog, SETTINGS };

// Stops a game's timers without touching its files, as a crash would.
function halt(game) {
  for (const t of game.graceTimers.values()) clearTimeout(t);
  game.graceTimers.clear();
  for (const pin of [...game.roomTimers.keys()]) game.clearRoomTimers(pin);
}

// One player's answer to the current question of their room, for whichever type it is.
function answer(game, id) {
  const room = game.roomOf(id);
  const cur = room.current;
  const other = room.seats.find((s) => s.id !== id).id;
  const votedTo = cur.type === 3 ? cur.players[0] : other;
  game.handle(id, 'answer', { queNo: String(cur.queNo), votedTo, location: cur.type === 3 ? { x: 1.5, y: -2 } : null });
}

module.exports.halt = halt;
module.exports.answer = answer;
