// Links in the panel that lead to another site open in the system's browser;
// the panel window itself stays on the client.

/**
 * The address to hand to the system browser for a click on `target`: the
 * enclosing link's address when it is an http(s) address of another origin
 * than `pageOrigin`; null when the click should be left to the page.
 */
export function externalLinkAddress(target: EventTarget | null, pageOrigin: string): string | null {
  if (!(target instanceof Element)) return null;
  const link = target.closest('a[href]');
  const href = link?.getAttribute('href');
  if (link === null || link === undefined || href === null || href === undefined) return null;
  let url: URL;
  try {
    url = new URL(href, link.baseURI);
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  return url.origin === pageOrigin ? null : url.href;
}
