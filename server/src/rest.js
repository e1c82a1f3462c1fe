'use strict';
// The REST API under /api/v1 (device registration, version check, picture upload) and the
// static pictures it hands out (uploads and the bots' avatars).

const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const express = require('express');
const multer = require('multer');
const { imageSize } = require('image-size');
const { botAvatar } = require('./avatar');
const { serveJoinPage } = require('./joinpage');

const MAX_UPLOAD = 5 * 1024 * 1024;
const UPLOAD_NAME = /^[a-f0-9]{32}\.(png|jpg)$/;
// The client uploads 512 x 512; anything far larger is a decompression bomb, not a face.
const MAX_SIDE = 4096;

function compareVersions(a, b) {
  const pa = a.split('.').map(Number);
  const pb = b.split('.').map(Number);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] || 0) - (pb[i] || 0);
    if (d) return d < 0 ? -1 : 1;
  }
  return 0;
}

// What the picture really is, read from its own header (the PNG header chunk, the JPEG frame
// header), never from the name or declared type the sender gave. {kind} or {error}.
function imageKind(buf) {
  const png = buf.length >= 8 && buf.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  const jpg = buf.length >= 4 && buf[0] === 0xff && buf[1] === 0xd8 && buf[2] === 0xff;
  if (!png && !jpg) return { error: 'not a PNG or JPEG' };
  // A PNG must start with its header chunk of 13 bytes.
  if (png && !(buf.length >= 33 && buf.readUInt32BE(8) === 13 && buf.subarray(12, 16).toString('latin1') === 'IHDR')) {
    return { error: 'PNG without its header chunk' };
  }
  let size;
  try {
    size = imageSize(buf);
  } catch (err) {
    return { error: `unreadable ${png ? 'PNG' : 'JPEG'} header (${err.message})` };
  }
  const kind = png ? 'png' : 'jpg';
  if (!size || size.type !== kind) return { error: 'header does not match the picture type' };
  const { width, height } = size;
  if (!(width >= 1 && height >= 1)) return { error: 'picture without a size' };
  if (width > MAX_SIDE || height > MAX_SIDE) return { error: `${width} x ${height} is larger than ${MAX_SIDE} x ${MAX_SIDE}` };
  return { kind, width, height };
}

// Devices are few and change rarely: the whole table is rewritten atomically on each change.
class DeviceTable {
  constructor(file, log) {
    this.file = file;
    this.log = log;
    this.devices = {};
    try {
      if (fs.existsSync(file)) {
        const data = JSON.parse(fs.readFileSync(file, 'utf8'));
        if (data && typeof data === 'object' && !Array.isArray(data)) this.devices = data;
        else throw new Error('not a device table');
      }
    } catch (err) {
      const target = `${file}.corrupt-${new Date().toISOString().replace(/[:.]/g, '-')}`;
      try { fs.renameSync(file, target); } catch { /* keep going with an empty table */ }
      log.error(`devices: ${path.basename(file)} unreadable (${err.message}); kept as ${path.basename(target)}`);
    }
  }

  put(id, record) {
    this.devices[id] = record;
    const tmp = `${this.file}.tmp`;
    // The table holds push tokens: readable by this server's user only.
    fs.writeFileSync(tmp, JSON.stringify(this.devices), { mode: 0o600 });
    fs.renameSync(tmp, this.file);
  }
}

function createRestApp({ settings, log, baseUrlFor }) {
  const uploadsDir = settings.uploadsDir || path.join(settings.dataDir, 'uploads');
  fs.mkdirSync(uploadsDir, { recursive: true });
  const devices = new DeviceTable(path.join(settings.dataDir, 'devices.json'), log);
  const app = express();
  app.disable('x-powered-by');
  app.set('trust proxy', false);

  const reply = (req, res, status, body) => {
    log.info(`http ${req.method} ${req.path} -> ${status}${body && body.message ? ` ${body.message}` : ''}`);
    res.status(status).json(body);
  };

  const api = express.Router();
  // The client's JSON requests are parsed whatever type they declare; the upload is multipart.
  api.use(express.json({ limit: '16kb', type: (req) => !/^multipart\//i.test(req.headers['content-type'] || '') }));

  const text = (v, max) => typeof v === 'string' && v.length <= max;

  api.post('/get_device', (req, res) => {
    const b = req.body;
    if (!b || typeof b !== 'object' || Array.isArray(b)) return reply(req, res, 400, { status: 400, message: 'Body must be a JSON object' });
    if (!text(b.device_id, 200) || b.device_id.trim() === '') return reply(req, res, 400, { status: 400, message: 'device_id is required' });
    for (const key of ['device_type', 'lang', 'push_token', 'version']) {
      if (b[key] !== undefined && !text(b[key], 4096)) return reply(req, res, 400, { status: 400, message: `${key} must be text` });
    }
    try {
      devices.put(b.device_id, {
        device_type: b.device_type || '', lang: b.lang || '', push_token: b.push_token || '',
        version: b.version || '', updatedAt: Date.now(),
      });
    } catch (err) {
      log.error(`devices: could not save: ${err.message}`);
      return reply(req, res, 500, { status: 500, message: 'Could not store the device' });
    }
    // The push token stays out of the log.
    log.info(`http device ${b.device_id} type=${b.device_type || '-'} lang=${b.lang || '-'} version=${b.version || '-'} token=${b.push_token ? 'yes' : 'no'}`);
    reply(req, res, 200, { status: 200, message: 'Device stored' });
  });

  api.post('/version_checker', (req, res) => {
    const b = req.body;
    if (!b || typeof b !== 'object' || Array.isArray(b)) return reply(req, res, 400, { status: 400, message: 'Body must be a JSON object' });
    if (!text(b.version, 40) || !/^\d+(\.\d+){0,3}$/.test(b.version.trim())) {
      return reply(req, res, 400, { status: 400, message: 'version must look like 1.2.3' });
    }
    if (b.type !== undefined && !text(b.type, 40)) return reply(req, res, 400, { status: 400, message: 'type must be text' });
    const version = b.version.trim();
    const latest = settings.latestVersion;
    if (!latest || compareVersions(version, latest) >= 0) return reply(req, res, 200, { status: 200, message: 'Version is up to date' });
    const force = settings.minVersion && compareVersions(version, settings.minVersion) < 0 ? 1 : 0;
    reply(req, res, 412, {
      status: 412,
      message: force ? `Version ${latest} is required` : `Version ${latest} is available`,
      data: { is_force_update: force },
    });
  });

  const upload = multer({
    storage: multer.memoryStorage(),
    limits: { fileSize: MAX_UPLOAD, files: 1, fields: 10, fieldSize: 8192, parts: 12 },
  });
  api.post('/upload_image', (req, res) => {
    upload.single('image')(req, res, (err) => {
      if (err) {
        if (err.code === 'LIMIT_FILE_SIZE') return reply(req, res, 413, { status: 413, message: 'Picture larger than 5 MB' });
        return reply(req, res, 400, { status: 400, message: `Bad upload: ${err.message}` });
      }
      if (!req.file) return reply(req, res, 400, { status: 400, message: 'No picture in the "image" file part' });
      const checked = imageKind(req.file.buffer);
      if (checked.error) {
        log.warn(`upload refused: ${checked.error}`);
        return reply(req, res, 415, { status: 415, message: `Only PNG or JPEG pictures up to ${MAX_SIDE} x ${MAX_SIDE} are accepted` });
      }
      const { kind } = checked;
      const name = `${crypto.randomBytes(16).toString('hex')}.${kind}`;
      const tmp = path.join(uploadsDir, `.${name}.tmp`);
      try {
        fs.writeFileSync(tmp, req.file.buffer);
        fs.renameSync(tmp, path.join(uploadsDir, name));
      } catch (e) {
        log.error(`upload: could not store: ${e.message}`);
        return reply(req, res, 500, { status: 500, message: 'Could not store the picture' });
      }
      const device = req.body && typeof req.body.device_id === 'string' ? req.body.device_id.slice(0, 200) : '-';
      log.info(`http upload ${name} (${req.file.size} bytes, ${kind} ${checked.width} x ${checked.height}) from device ${device}`);
      reply(req, res, 200, { status: 200, message: 'Picture stored', data: `${baseUrlFor(req)}/uploads/${name}` });
    });
  });

  api.use((req, res) => reply(req, res, 404, { status: 404, message: 'No such endpoint' }));
  // Body parser and other failures: a JSON answer, never an HTML error page.
  // eslint-disable-next-line no-unused-vars
  api.use((err, req, res, _next) => {
    const status = err.status >= 400 && err.status < 500 ? err.status : 500;
    const message = err.type === 'entity.too.large' ? 'Body too large' : err.type === 'entity.parse.failed' ? 'Body is not valid JSON' : 'Request failed';
    if (status === 500) log.error(`http ${req.method} ${req.path}: ${err.stack || err}`);
    reply(req, res, status, { status, message });
  });
  app.use('/api/v1', api);

  app.get('/uploads/:name', (req, res) => {
    const name = req.params.name;
    if (!UPLOAD_NAME.test(name)) return res.status(404).end();
    res.set('X-Content-Type-Options', 'nosniff');
    res.sendFile(name, { root: uploadsDir, dotfiles: 'deny', maxAge: '7d' }, (err) => {
      if (err && !res.headersSent) res.status(404).end();
    });
  });

  const avatars = new Map();
  app.get('/avatars/:name', (req, res) => {
    const m = /^bot-(\d{1,3})\.png$/.exec(req.params.name);
    if (!m) return res.status(404).end();
    const n = Number(m[1]);
    if (!avatars.has(n)) avatars.set(n, botAvatar(n));
    res.set('Content-Type', 'image/png').set('Cache-Control', 'public, max-age=604800').send(avatars.get(n));
  });

  app.get('/join/:pin', (req, res) => serveJoinPage(req, res, baseUrlFor(req)));
  app.get('/health', (req, res) => res.json({ status: 200, message: 'ok' }));
  app.use((req, res) => res.status(404).json({ status: 404, message: 'Not found' }));
  // eslint-disable-next-line no-unused-vars
  app.use((err, req, res, _next) => {
    log.error(`http ${req.method} ${req.path}: ${err.stack || err}`);
    if (!res.headersSent) res.status(500).json({ status: 500, message: 'Request failed' });
  });
  return app;
}

module.exports = { createRestApp, compareVersions, imageKind, MAX_UPLOAD, MAX_SIDE };
