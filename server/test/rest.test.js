'use strict';
// The REST API under /api/v1: device registration, version check, picture upload.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, cleanup } = require('../test_support/helpers');
const { botAvatar } = require('../src/avatar');

// The start of a baseline JPEG: JFIF marker, then the frame header with its size.
function jpegHeader(width, height) {
  const app0 = Buffer.from([0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00]);
  const sof = Buffer.from([0xff, 0xc0, 0x00, 0x11, 0x08, height >> 8, height & 255, width >> 8, width & 255, 0x03,
    0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01]);
  return Buffer.concat([Buffer.from([0xff, 0xd8]), app0, sof, Buffer.alloc(64), Buffer.from([0xff, 0xd9])]);
}

// A PNG signature and header chunk declaring any size, with nothing behind it.
function pngHeader(width, height) {
  const b = Buffer.alloc(41);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(b);
  b.writeUInt32BE(13, 8);
  b.write('IHDR', 12, 'latin1');
  b.writeUInt32BE(width, 16);
  b.writeUInt32BE(height, 20);
  b[24] = 8;
  b[25] = 6;
  return b;
}

async function post(server, endpoint, body, headers = { 'Content-Type': 'application/json; charset=UTF-8' }) {
  const res = await fetch(`${server.url}/api/v1${endpoint}`, { method: 'POST', headers, body });
  const text = await res.text();
  let json = null;
  try { json = JSON.parse(text); } catch { /* checked by the caller */ }
  return { status: res.status, json, text };
}

test('get_device stores the device; a bad body gets another status with {status, message}', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer());
  const device = { device_id: 'AB-12', device_type: 'android', lang: 'sv', push_token: 'secret-token-123', version: '1.0.0' };
  const ok = await post(server, '/get_device', JSON.stringify(device));
  assert.equal(ok.status, 200);
  const stored = JSON.parse(fs.readFileSync(path.join(server.dataDir, 'devices.json'), 'utf8'));
  assert.equal(stored['AB-12'].push_token, 'secret-token-123');
  assert.equal(stored['AB-12'].lang, 'sv');
  assert.ok(!server.logHas(/secret-token-123/), 'the push token stays out of the log');

  for (const [label, body] of [
    ['not JSON', '{"device_id":'],
    ['an array', '[1,2]'],
    ['no device_id', JSON.stringify({ lang: 'en' })],
    ['device_id not text', JSON.stringify({ device_id: 7 })],
    ['push_token not text', JSON.stringify({ device_id: 'x', push_token: {} })],
    ['no body', undefined],
  ]) {
    const r = await post(server, '/get_device', body);
    assert.notEqual(r.status, 200, label);
    assert.equal(r.json.status, r.status, label);
    assert.equal(typeof r.json.message, 'string', label);
  }
});

test('version_checker: 200 when current, 412 with is_force_update when older, another status for a bad body', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--latest-version', '2.1.0', '--min-version', '1.5']));
  const cases = [
    ['2.1.0', 200, undefined],
    ['2.10', 200, undefined], // numeric parts, not text order
    ['3', 200, undefined],
    ['2.0.9', 412, 0],
    ['1.5.0', 412, 0],
    ['1.4.99', 412, 1],
    ['0.1', 412, 1],
  ];
  for (const [version, status, force] of cases) {
    const r = await post(server, '/version_checker', JSON.stringify({ type: 'android', version }));
    assert.equal(r.status, status, version);
    if (status === 412) {
      assert.equal(r.json.status, 412);
      assert.equal(typeof r.json.message, 'string');
      assert.deepEqual(r.json.data, { is_force_update: force }, version);
    }
  }
  for (const body of ['{', JSON.stringify({ type: 'ios' }), JSON.stringify({ version: 'latest' }), JSON.stringify({ version: 2 })]) {
    const r = await post(server, '/version_checker', body);
    assert.ok(r.status !== 200 && r.status !== 412, body);
    assert.deepEqual(Object.keys(r.json).sort(), ['message', 'status'], body);
  }
  const unconfigured = keep(await startServer());
  assert.equal((await post(unconfigured, '/version_checker', JSON.stringify({ type: 'ios', version: '0.0.1' }))).status, 200);
});

function form(fileBytes, fileName = 'image.dat') {
  // As the client sends it: a text field "image" with the local path, the device id, then
  // the file part also named "image".
  const f = new FormData();
  f.append('image', '/storage/emulated/0/DCIM/me.png');
  f.append('device_id', 'AB-12');
  f.append('image', new Blob([fileBytes], { type: 'application/octet-stream' }), fileName);
  return f;
}

test('upload_image keeps a real PNG or JPEG and serves it back; anything else is refused', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer());
  const upload = async (bytes, name) => {
    const res = await fetch(`${server.url}/api/v1/upload_image`, { method: 'POST', body: form(bytes, name) });
    return { status: res.status, json: await res.json() };
  };

  const png = botAvatar(3);
  const ok = await upload(png);
  assert.equal(ok.status, 200);
  assert.equal(ok.json.status, 200);
  assert.match(ok.json.data, new RegExp(`^${server.url}/uploads/[a-f0-9]{32}\\.png$`));
  const served = await fetch(ok.json.data);
  assert.equal(served.status, 200);
  assert.equal(served.headers.get('content-type'), 'image/png');
  assert.ok(Buffer.from(await served.arrayBuffer()).equals(png), 'stored unchanged');

  const jpeg = jpegHeader(512, 512);
  const okJpeg = await upload(jpeg);
  assert.equal(okJpeg.status, 200);
  assert.match(okJpeg.json.data, /\.jpg$/);

  for (const [label, bytes, name] of [
    ['text named .png', Buffer.from('hello, not a picture'), 'me.png'],
    ['an SVG', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'), 'me.svg'],
    ['PNG signature only', png.subarray(0, 8), 'x.png'],
    ['empty', Buffer.alloc(0), 'image.dat'],
    ['JPEG magic followed by HTML', Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from('<html><script>alert(1)</script></html>'.repeat(4))]), 'me.jpg'],
    ['JPEG magic and zeros, no frame header', Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(100)]), 'me.jpg'],
    ['a 41-byte PNG declaring 50000 x 50000', pngHeader(50000, 50000), 'bomb.png'],
    ['a JPEG declaring 5000 x 300', jpegHeader(5000, 300), 'wide.jpg'],
    ['a PNG declaring 0 x 0', pngHeader(0, 0), 'none.png'],
  ]) {
    const r = await upload(bytes, name);
    assert.notEqual(r.status, 200, label);
    assert.equal(r.json.status, r.status, label);
    assert.equal(typeof r.json.message, 'string', label);
  }

  const big = Buffer.concat([png, Buffer.alloc(5 * 1024 * 1024)]);
  const tooBig = await upload(big);
  assert.equal(tooBig.status, 413);
  assert.deepEqual(Object.keys(tooBig.json).sort(), ['message', 'status']);

  const noFile = new FormData();
  noFile.append('device_id', 'x');
  const r = await fetch(`${server.url}/api/v1/upload_image`, { method: 'POST', body: noFile });
  assert.equal(r.status, 400);

  // Only names the server made are served; nothing outside the uploads folder.
  for (const p of ['/uploads/..%2Fdevices.json', '/uploads/devices.json', '/uploads/%2e%2e%2fstate.json']) {
    assert.equal((await fetch(`${server.url}${p}`)).status, 404, p);
  }
  const files = fs.readdirSync(path.join(server.dataDir, 'uploads'));
  assert.equal(files.length, 2, 'only the two accepted pictures are on disk');
});
