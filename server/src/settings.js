'use strict';
// Command line and environment settings. The command line wins over the environment
// (WHOVOTE_<NAME>, e.g. WHOVOTE_PORT=4000), which wins over the defaults below.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// Where the state lives when no --data-dir is given: systemd's StateDirectory= when run as a
// service, the checkout's server/data/ in a development checkout, else the XDG state folder
// ($XDG_STATE_HOME/whovote-server, ~/.local/state/whovote-server), never the program's folder.
function defaultDataDir(env = process.env, serverDir = path.join(__dirname, '..')) {
  if (env.STATE_DIRECTORY) return env.STATE_DIRECTORY.split(':')[0];
  if (fs.existsSync(path.join(serverDir, '..', '.git'))) return path.join(serverDir, 'data');
  const stateHome = env.XDG_STATE_HOME && path.isAbsolute(env.XDG_STATE_HOME)
    ? env.XDG_STATE_HOME
    : path.join(os.homedir(), '.local', 'state');
  return path.join(stateHome, 'whovote-server');
}

const OPTIONS = [
  // name, type, default, help
  ['port', 'int', 3000, 'TCP port (0 picks a free one and prints it)'],
  ['host', 'string', '127.0.0.1', 'address to listen on; 0.0.0.0 to play over a LAN'],
  ['bots', 'int', 0, 'computer players added to every new room'],
  ['bot-delay', 'int', 3000, 'ms after room creation before the first bot joins'],
  ['bot-gap', 'int', 1000, 'ms between two bots joining'],
  ['bot-vote-delay', 'int', 6000, 'longest ms a bot thinks before it votes'],
  ['bot-names', 'string', '', 'the bots\' names in joining order, separated by "|" (default: built-in names)'],
  ['min-players', 'int', 3, 'players needed before the host can start'],
  ['room-size', 'int', 12, 'most players in one room, bots included'],
  ['time-limit', 'int', 20000, 'ms per question'],
  ['questions', 'int', 8, 'questions per game'],
  ['grace', 'int', 60000, 'ms a dropped player keeps the seat and votes'],
  ['host-wait', 'int', 10000, 'ms the room waits for a dropped host before another player hosts'],
  ['latest-version', 'string', '', 'newest app version; older ones are told to update'],
  ['min-version', 'string', '', 'oldest app version allowed; older ones must update'],
  ['data-dir', 'string', null, 'uploads, devices and the game state'],
  ['public-url', 'string', '', 'address players reach this server at (default: derived)'],
  ['snapshot-every', 'int', 2000, 'journal lines before the state is folded into a snapshot'],
  ['fsync', 'bool', false, 'flush the journal to the disk before a change is announced (survives power loss)'],
  ['max-message', 'int', 64 * 1024, 'largest socket message in bytes'],
  ['uploads-dir', 'string', '', 'where uploaded pictures go, shared by every node; empty: <data-dir>/uploads'],
  ['redis', 'string', '', 'redis://host:port of the Redis several nodes share; empty: one process, no Redis'],
  ['lease', 'int', 10000, 'with --redis: ms a node owns its rooms without renewing; another takes them over after'],
  ['require-seat-secret', 'bool', false, 'refuse connections whose handshake auth carries no seat secret'],
];

const LIMITS = {
  port: [0, 65535], bots: [0, 50], 'bot-delay': [0, 3600000], 'bot-gap': [0, 3600000],
  'bot-vote-delay': [0, 3600000], 'min-players': [1, 100], 'room-size': [2, 100],
  'time-limit': [200, 3600000], questions: [1, 100], grace: [0, 86400000], 'host-wait': [0, 86400000],
  'snapshot-every': [1, 10000000], 'max-message': [1024, 100 * 1024 * 1024], lease: [500, 600000],
};

function camel(name) {
  return name.replace(/-([a-z])/g, (_, c) => c.toUpperCase());
}

function envName(name) {
  return 'WHOVOTE_' + name.toUpperCase().replace(/-/g, '_');
}

function convert(name, type, raw) {
  if (type === 'bool') {
    if (raw === true || raw === '' || /^(1|true|yes|on)$/i.test(String(raw))) return true;
    if (/^(0|false|no|off)$/i.test(String(raw))) return false;
    throw new Error(`--${name} expects true or false, got "${raw}"`);
  }
  if (type === 'int') {
    if (!/^-?\d+$/.test(String(raw))) throw new Error(`--${name} expects a whole number, got "${raw}"`);
    const n = Number(raw);
    const [lo, hi] = LIMITS[name] || [-Infinity, Infinity];
    if (n < lo || n > hi) throw new Error(`--${name} must be between ${lo} and ${hi}, got ${n}`);
    return n;
  }
  return String(raw);
}

function helpText() {
  const lines = ['Usage: node server [options]', '', 'Options (environment WHOVOTE_<NAME> works too):'];
  for (const [name, type, def, help] of OPTIONS) {
    const arg = type === 'bool' ? '' : type === 'int' ? ' N' : ' TEXT';
    const shownDefault = name === 'data-dir'
      ? 'server/data/ in a checkout, else the XDG state folder' : JSON.stringify(def);
    lines.push(`  --${(name + arg).padEnd(22)} ${help} (default ${shownDefault})`);
  }
  lines.push('  --help                 this text');
  return lines.join('\n');
}

// Returns {settings} or {help: true}; throws Error with a readable message on bad input.
function parseSettings(argv, env = process.env) {
  const byName = new Map(OPTIONS.map((o) => [o[0], o]));
  const settings = {};
  for (const [name, type, def] of OPTIONS) {
    const fromEnv = env[envName(name)];
    settings[camel(name)] = fromEnv !== undefined ? convert(name, type, fromEnv) : def;
  }
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    if (arg === '--help' || arg === '-h') return { help: true };
    if (!arg.startsWith('--')) throw new Error(`unexpected argument "${arg}" (try --help)`);
    arg = arg.slice(2);
    let value;
    const eq = arg.indexOf('=');
    if (eq >= 0) {
      value = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    const opt = byName.get(arg);
    if (!opt) throw new Error(`unknown option --${arg} (try --help)`);
    const [name, type] = opt;
    if (value === undefined) {
      if (type === 'bool') {
        const next = argv[i + 1];
        value = next !== undefined && /^(true|false|1|0|yes|no|on|off)$/i.test(next) ? argv[++i] : true;
      } else {
        if (i + 1 >= argv.length) throw new Error(`--${name} needs a value`);
        value = argv[++i];
      }
    }
    settings[camel(name)] = convert(name, type, value);
  }
  for (const key of ['latestVersion', 'minVersion']) {
    if (settings[key] && !/^\d+(\.\d+){0,3}$/.test(settings[key])) {
      throw new Error(`--${key === 'latestVersion' ? 'latest-version' : 'min-version'} must look like 1.2.3`);
    }
  }
  if (settings.publicUrl && !/^https?:\/\/[^\s/]+$/i.test(settings.publicUrl.replace(/\/+$/, ''))) {
    throw new Error('--public-url must be like http://192.168.1.20:3000');
  }
  settings.publicUrl = settings.publicUrl.replace(/\/+$/, '');
  if (settings.redis && !/^rediss?:\/\/[^\s]+$/i.test(settings.redis)) {
    throw new Error('--redis must be like redis://127.0.0.1:6379 (with a password, set WHOVOTE_REDIS=redis://:PASSWORD@host:port to keep it off the command line)');
  }
  settings.dataDir = path.resolve(settings.dataDir === null ? defaultDataDir(env) : settings.dataDir);
  settings.uploadsDir = settings.uploadsDir ? path.resolve(settings.uploadsDir) : path.join(settings.dataDir, 'uploads');
  return { settings };
}

module.exports = { parseSettings, helpText, defaultDataDir };
