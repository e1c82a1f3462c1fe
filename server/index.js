'use strict';
// `node server` from the checkout's root starts the reference game server.

const { parseSettings, helpText } = require('./src/settings');
const { startServer } = require('./src/server');
const { log } = require('./src/log');

let parsed;
try {
  parsed = parseSettings(process.argv.slice(2));
} catch (err) {
  process.stderr.write(`${err.message}\n`);
  process.exit(2);
}
if (parsed.help) {
  process.stdout.write(helpText() + '\n');
  process.exit(0);
}

process.on('uncaughtException', (err) => log.error(`uncaught: ${err.stack || err}`));
process.on('unhandledRejection', (err) => log.error(`unhandled rejection: ${err && err.stack ? err.stack : err}`));

startServer(parsed.settings).then(
  (server) => {
    const shutdown = (signal) => {
      log.info(`${signal}: saving the game state and stopping`);
      server.stop().then(() => process.exit(0));
      setTimeout(() => process.exit(0), 3000).unref();
    };
    process.on('SIGINT', () => shutdown('SIGINT'));
    process.on('SIGTERM', () => shutdown('SIGTERM'));
  },
  (err) => {
    log.error(`could not start: ${err.message}`);
    process.exit(1);
  },
);
