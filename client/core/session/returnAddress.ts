/**
 * Whether a sign-in may send the browser on to `address`: this page's own
 * origin, a local page, or the company's domain and its subdomains. Relative
 * addresses resolve against this page.
 */
export function isAllowedReturnAddress(address: string, pageOrigin: string, companyDomain: string): boolean {
  let url: URL;
  try {
    url = new URL(address, pageOrigin);
  } catch {
    return false;
  }
  // Only web pages: a javascript: or data: address has an opaque origin and no host.
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return false;
  if (url.origin === pageOrigin) return true;
  const host = url.hostname.toLowerCase();
  const domain = companyDomain.toLowerCase();
  return host === 'localhost' || (domain !== '' && (host === domain || host.endsWith(`.${domain}`)));
}
