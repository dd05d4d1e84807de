import fs from 'node:fs';
import path from 'node:path';
import type { FastifyReply } from 'fastify';

// How the stand-in's pages look and what they may load.

/** The pages' policy; `returnOrigin` is where a submitted sign-in form is redirected to, which form-action also governs. */
const pageCsp = (returnOrigin: string | null) =>
  `default-src 'none'; style-src 'unsafe-inline'; form-action 'self'${returnOrigin ? ` ${returnOrigin}` : ''}; frame-ancestors 'none'`;

export const escapeHtml = (text: string) =>
  text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

/** Scheme and host of an address, or null; URL.origin is "null" for custom schemes such as zelvo:. */
export function originOf(raw: string | undefined): string | null {
  if (raw === undefined || raw === '') return null;
  try {
    const url = new URL(raw);
    return `${url.protocol}//${url.host}`;
  } catch {
    return null;
  }
}

/**
 * The product mark, from the artwork the client's logos are rendered from, inlined so the page
 * needs no image request (its policy allows none). Without the artwork, the wordmark alone.
 */
const MARK = (() => {
  try {
    const svg = fs.readFileSync(path.resolve(import.meta.dirname, '../../../documents/art/mark.svg'), 'utf8');
    return svg.replace(/<svg\b/, '<svg class="logo" aria-hidden="true" focusable="false"').replace(/\s(width|height)="\d+"/g, '');
  } catch {
    return '';
  }
})();

/**
 * The look of the client's own sign-in card in its default theme (Sapphire Glass): the page's
 * gradient, a white card, the logo, the accent on the button and links.
 */
const PAGE_STYLE = `
*{box-sizing:border-box}
html{color-scheme:light}
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;padding:24px 16px;
  font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#0f1c3f;
  background:linear-gradient(135deg,#dbeafe 0%,#e0e7ff 50%,#ede9fe 100%)}
main{width:100%;max-width:380px;padding:28px 24px;border-radius:16px;background:#fffffff0;
  box-shadow:0 12px 32px #0f172a1f;text-align:center}
.logo{width:44px;height:44px;display:block;margin:0 auto}
h1{margin:12px 0 8px;font-size:20px;font-weight:700}
p{margin:0 0 12px;color:#475569}p b{color:#0f1c3f}
form{display:flex;flex-direction:column;gap:12px;margin:0 0 12px}
label{display:flex;flex-direction:column;gap:6px;text-align:left;font-weight:600;font-size:13px}
input{font:inherit;font-weight:400;padding:10px 12px;border-radius:10px;border:1px solid #cbd5e1;background:#fff;color:#0f1c3f}
input:focus{outline:2px solid #3b82f6;outline-offset:1px;border-color:#3b82f6}
input[name=code]{text-align:center;letter-spacing:.4em;font-size:20px;font-variant-numeric:tabular-nums}
button{font:inherit;font-weight:600;padding:10px 12px;border:0;border-radius:10px;background:#2563eb;color:#fff;cursor:pointer}
button:hover{background:#1d4ed8}button:focus-visible{outline:2px solid #1e40af;outline-offset:2px}
a{color:#2563eb;font-size:13px}.error{color:#dc2626;font-size:13px}.hint{font-size:13px;color:#64748b}
ul{list-style:none;padding:0;margin:0 0 12px}li{margin:4px 0}
main:has(section){max-width:560px}section{text-align:left}h2{margin:16px 0 6px;font-size:15px}h2 small{font-weight:400;color:#64748b}
.tasks li{display:flex;gap:8px;align-items:baseline}.ticket{color:#64748b;font-size:13px;white-space:nowrap}
.status{margin-left:auto;font-size:12px;color:#475569;white-space:nowrap}
footer{margin-top:16px;font-size:12px;color:#64748b}`;

export function page(reply: FastifyReply, title: string, body: string, status = 200, returnTo?: string) {
  return reply
    .code(status)
    .header('content-type', 'text/html; charset=utf-8')
    .header('content-security-policy', pageCsp(originOf(returnTo)))
    .header('cache-control', 'no-store')
    .send(
      `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)} · Zelvo</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>${PAGE_STYLE}</style></head><body><main>${MARK}<h1>${escapeHtml(title)}</h1>${body}
<footer>Company web application · local stand-in</footer></main></body></html>`,
    );
}
