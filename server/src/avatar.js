'use strict';
// Small robot faces for the bots, drawn pixel by pixel and encoded as PNG, so bots have
// pictures without shipping image files.

const zlib = require('node:zlib');

const CRC_TABLE = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function encodePng(width, height, rgb) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0; // no filter
    rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // truecolour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const PALETTE = [
  [[255, 196, 0], [60, 60, 90]], [[94, 203, 255], [30, 50, 90]], [[255, 120, 150], [80, 30, 60]],
  [[140, 230, 140], [30, 80, 40]], [[190, 150, 255], [50, 30, 90]], [[255, 160, 90], [90, 50, 20]],
];

function botAvatar(index, size = 256) {
  const [bg, ink] = PALETTE[index % PALETTE.length];
  const face = [250, 250, 250];
  const rgb = Buffer.alloc(size * size * 3);
  const u = size / 16;
  const eyeStyle = Math.floor(index / PALETTE.length) % 3;
  const put = (x, y, c) => { const i = (y * size + x) * 3; rgb[i] = c[0]; rgb[i + 1] = c[1]; rgb[i + 2] = c[2]; };
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const gx = x / u;
      const gy = y / u;
      let c = bg;
      const inHead = gx >= 3 && gx < 13 && gy >= 5 && gy < 13.5;
      const antenna = (gx >= 7.5 && gx < 8.5 && gy >= 2.5 && gy < 5) || Math.hypot(gx - 8, gy - 2.2) < 1;
      if (inHead) c = face;
      if (antenna) c = ink;
      if (inHead) {
        const ex = [5.8, 10.2];
        for (const cx of ex) {
          const dx = gx - cx;
          const dy = gy - 8.3;
          if (eyeStyle === 0 && Math.hypot(dx, dy) < 1.1) c = ink;
          if (eyeStyle === 1 && Math.abs(dx) < 1 && Math.abs(dy) < 1) c = ink;
          if (eyeStyle === 2 && Math.abs(dx) < 1.3 && Math.abs(dy) < 0.35) c = ink;
        }
        if (gx >= 5.5 && gx < 10.5 && gy >= 11 && gy < 11.8) c = ink;
      }
      put(x, y, c);
    }
  }
  return encodePng(size, size, rgb);
}

module.exports = { botAvatar, encodePng, crc32 };
