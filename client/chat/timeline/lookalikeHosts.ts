// Whether a host name written in Unicode could pass for another, by the rules
// browsers apply before they show a host in Unicode: a label mixing scripts
// (Latin with Chinese, Japanese or Korean excepted), a letter outside the
// scripts recommended for identifiers or a symbol, or a label written wholly
// in letters that look Latin in another script (Cyrillic "аррӏе" for "apple")
// unless the top-level label is in that script too.

const SCRIPTS = [
  'Latin', 'Greek', 'Cyrillic', 'Armenian', 'Hebrew', 'Arabic', 'Thaana', 'Devanagari', 'Bengali', 'Gurmukhi',
  'Gujarati', 'Oriya', 'Tamil', 'Telugu', 'Kannada', 'Malayalam', 'Sinhala', 'Thai', 'Lao', 'Tibetan',
  'Myanmar', 'Georgian', 'Hangul', 'Ethiopic', 'Khmer', 'Hiragana', 'Katakana', 'Bopomofo', 'Han',
] as const;
const SCRIPT_PATTERNS = SCRIPTS.map((script) => [script, new RegExp(`^\\p{Script_Extensions=${script}}$`, 'u')] as const);
/** The writing systems that mix Han with their own scripts, each allowed beside Latin. */
const WRITING_SYSTEMS: Readonly<Record<string, readonly string[]>> = {
  Han: ['Japanese', 'Chinese', 'Korean'],
  Hiragana: ['Japanese'],
  Katakana: ['Japanese'],
  Bopomofo: ['Chinese'],
  Hangul: ['Korean'],
};
const LATIN_ALIKE: Readonly<Record<string, string>> = {
  Cyrillic: 'аесԁеһіјӏкорԛѕԝхуъьҽпгѵѡ',
  Greek: 'αικνορυχ',
  Armenian: 'օսհոցզ',
};
/** Digits, the hyphen and combining marks belong to no script of their own. */
const NEUTRAL = /^[0-9-]$|^\p{M}$/u;

/** The scripts a character can be read in, with the writing systems it belongs to; null for a symbol or an unrecommended script. */
function scriptsOf(char: string): Set<string> | null {
  const scripts = SCRIPT_PATTERNS.filter(([, pattern]) => pattern.test(char)).map(([script]) => script);
  if (scripts.length === 0) return null;
  return new Set(scripts.flatMap((script) => [script, ...(WRITING_SYSTEMS[script] ?? [])]));
}

/** The scripts every character of the label can be read in (empty when they share none), or null when one has none. */
function commonScripts(chars: readonly string[]): Set<string> | null {
  let common: Set<string> | undefined;
  for (const char of chars) {
    const scripts = scriptsOf(char);
    if (!scripts) return null;
    common = common ? new Set([...common].filter((script) => scripts.has(script))) : scripts;
  }
  return common ?? new Set(['Latin']);
}

function isLookalikeLabel(label: string, topLevel: Set<string> | null): boolean {
  const chars = Array.from(label).filter((char) => !NEUTRAL.test(char));
  if (chars.every((char) => char < '\u0080')) return false;
  const nonLatin = chars.filter((char) => !/^\p{Script=Latin}$/u.test(char));
  if (nonLatin.length === 0) return false;
  const scripts = commonScripts(nonLatin);
  if (!scripts || scripts.size === 0) return true;
  if (nonLatin.length < chars.length && !['Japanese', 'Chinese', 'Korean'].some((system) => scripts.has(system))) return true;
  return Object.entries(LATIN_ALIKE).some(
    ([script, alike]) => scripts.has(script) && !topLevel?.has(script) && chars.every((char) => alike.includes(char)),
  );
}

export function isLookalikeHost(host: string): boolean {
  const labels = host.normalize('NFKC').toLowerCase().split(/[.\u3002\uff0e\uff61]/).filter((label) => label !== '');
  const last = labels.at(-1);
  const topLevel = last === undefined ? null : commonScripts(Array.from(last).filter((char) => !NEUTRAL.test(char)));
  return labels.some((label) => isLookalikeLabel(label, topLevel));
}
