'use strict';
// The roads through the screens that several end-to-end tests take: player entry with a picked
// picture, the host's road to its lobby, a joiner's road to the PIN, and the clients to entry.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { until } = require('./harness');

const ENTRY = 'EnterPlayerView';
const QUESTION_SCREENS = new Set(['AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode']);
const { botAvatar } = require('../../server/src/avatar.js');

// A profile picture to pick, as a person would from the gallery.
function picture(ctx) {
  const file = path.join(ctx.tmp('pic'), 'me.png');
  fs.writeFileSync(file, botAvatar(5, 256));
  return file;
}

// Lets the entry animations of the visible screen finish before the next tap.
const settle = (c, frames = 90) => c.cmd('wait', { frames, timeout: 120 }, 180000);

// From player entry: picture (gallery → cropper → upload), name, Continue; then Join or Create.
async function enterPlayer(ctx, c, name, choice) {
  await settle(c, 120);
  await c.cmd('pick', { file: picture(ctx) });
  await c.click('EnterPlayerView/rectUploadImage');
  await settle(c, 30);
  await c.click('EnterPlayerView/btnUploadGallery');
  await settle(c, 30);
  await c.click('EnterPlayerView/btnCropConfirm');
  await until(async () => !(await c.state()).loader, 'the picture upload to finish');
  await c.type('EnterPlayerView/inputPlayerName', name);
  await c.click('EnterPlayerView/rectContinueBtn');
  if (!choice) return; // a room's link goes on without the choice
  await settle(c, 60);
  await c.click(choice === 'create' ? 'EnterPlayerView/rectCreateButton' : 'EnterPlayerView/rectJoinButton');
}

// The host's road from player entry to its lobby; answers the room PIN.
async function hostRoom(ctx, c, name) {
  await enterPlayer(ctx, c, name, 'create');
  await c.waitFor({ view: 'LevelSelectorView' }, 30);
  await settle(c);
  await c.click('LevelSelectorView/level_mild');
  await c.waitFor({ view: 'ThemeSelectorView' }, 30);
  await settle(c, 150);
  await c.click('ThemeSelectorView/theme_friends');
  const lobby = await c.waitFor({ view: 'LobbyView' }, 60);
  assert.equal(lobby.state.isHost, true);
  assert.match(lobby.state.roomPin, /^[A-Z2-9]{6}$/);
  return lobby.state.roomPin;
}

// A joiner's road from player entry into the PIN screen, typing `pin`.
async function typePin(ctx, c, name, pin) {
  await enterPlayer(ctx, c, name, 'join');
  await until(async () => (await c.state()).overlays.includes('JoinGameView'), 'the PIN screen');
  await settle(c, 60);
  await c.type('JoinGameView/inputFieldGamePin', pin);
}

function deviceIds(server) {
  const file = path.join(server.dataDir, 'devices.json');
  if (!fs.existsSync(file)) return '';
  return fs.readFileSync(file, 'utf8');
}

// Starts the clients and brings each to the player-entry screen; answers their states there.
async function toEntry(ctx, server, names) {
  const clients = await ctx.clients(server, names);
  const states = await Promise.all(clients.map((c) => c.waitFor({ view: ENTRY }, 120).then((a) => a.state)));
  return { clients, states };
}

module.exports = { ENTRY, QUESTION_SCREENS, picture, settle, enterPlayer, hostRoom, typePin, deviceIds, toEntry };
