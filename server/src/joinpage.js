'use strict';
// The page behind a room's web link, http://<server>/join/<PIN>: what a phone shows after its
// camera read the QR code on the host's screen. It names the PIN in large type and says how to
// get into the room: open the game from the page's link, or type the PIN in the game.

const PIN = /^[A-Za-z0-9]{6}$/;

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// The link the installed game opens: whovote://join/<PIN>?server=<this server>.
function appLink(pin, base) {
  return `whovote://join/${pin}?server=${base}`;
}

function joinPage(pin, base) {
  const p = escapeHtml(pin);
  const link = escapeHtml(appLink(pin, base));
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Whovote room ${p}</title>
<style>
  body { margin: 0; min-height: 100vh; display: flex; flex-direction: column; align-items: center;
         justify-content: center; gap: 1.2rem; padding: 2rem 1.2rem; box-sizing: border-box;
         background: linear-gradient(#2a1a5e, #5b2a86); color: #fff; text-align: center;
         font-family: Quicksand, "Noto Sans", sans-serif; }
  h1 { margin: 0; font-size: 1.6rem; }
  .pin { font-size: 3.4rem; font-weight: 700; letter-spacing: .35em; padding: .4em .6em .4em .95em;
         border-radius: .4em; background: #1d1238; color: #ffc940; }
  a.open { display: inline-block; padding: .9em 1.6em; border-radius: 2em; background: #ffc940;
           color: #1d1238; font-weight: 700; text-decoration: none; font-size: 1.2rem; }
  p { max-width: 26rem; margin: 0; line-height: 1.45; opacity: .9; }
</style>
</head>
<body>
<h1>Join the Whovote room</h1>
<div class="pin" aria-label="Room PIN">${p}</div>
<a class="open" href="${link}">Open in Whovote</a>
<p>Whovote is on this device: tap the button. Or start Whovote, choose Join and type the PIN.</p>
</body>
</html>
`;
}

// GET /join/:pin. A PIN that cannot be a room's gets a plain 404.
function serveJoinPage(req, res, base) {
  const pin = req.params.pin;
  if (!PIN.test(pin)) return res.status(404).type('text/plain').send('No such room link');
  res.set('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'");
  res.set('X-Content-Type-Options', 'nosniff');
  res.set('Cache-Control', 'no-store');
  return res.type('html').send(joinPage(pin.toUpperCase(), base));
}

module.exports = { serveJoinPage, joinPage, appLink };
