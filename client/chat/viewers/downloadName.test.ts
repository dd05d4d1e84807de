import { cleanDownloadName } from './downloadName';

// The host's own table of names, decoded: the two cleanings must agree, or the
// download question names a file that is saved under another name.
const n = (count: number) => 'n'.repeat(count);

describe('the name a download is saved under', () => {
  it.each([
    ['report/q1.pdf', 'q1.pdf'],
    ['a<b>c?.txt', 'a_b_c_.txt'],
    ['x:y"z|w*v.txt', 'x_y_z_w_v.txt'],
    ['..\\..\\win.ini', 'win.ini'],
    ['...', 'download'],
    ['   ', 'download'],
    [' .hidden. ', 'hidden'],
    ['archive.tar.gz', 'archive.tar.gz'],
    [`${n(296)}.pdf`, n(180)],
    ['a\u0001b\u001fc\u007fd\u0085e\u009ff.txt', 'a_b_c_d_e_f.txt'],
    ['100%zz%.txt', '100%zz%.txt'],
    ['caf\uD800.txt', 'caf\uFFFD.txt'],
    ['café — menu.pdf', 'café — menu.pdf'],
    ['tab\tname.txt', 'tab_name.txt'],
    ['..\\invoice\u202Efdp.exe', 'invoice_fdp.exe'],
    ['a<\u2066b\u2069.txt\u200E', 'a__b_.txt_'],
    ['\u202E', '_'],
    ['\u{1F469}\u200D\u{1F4BB}\u200C.txt', '\u{1F469}\u200D\u{1F4BB}\u200C.txt'],
    ['שלום.pdf', 'שלום.pdf'],
    // Dots and spaces at the end, which Windows drops: shown as saved.
    ['setup.exe.', 'setup.exe'],
    ['setup.exe. . ', 'setup.exe'],
    [' . .env .', 'env'],
    ['tool.AppImage\u00A0', 'tool.AppImage'],
    ['\u3000launcher.desktop\u3000.', 'launcher.desktop'],
    [`${n(179)}. tail`, n(179)],
    [`${'\u{1F600}'.repeat(181)}`, '\u{1F600}'.repeat(180)],
  ])('%j is saved as %j, which cleans to itself', (name, saved) => {
    expect(cleanDownloadName(name)).toBe(saved);
    expect(cleanDownloadName(saved)).toBe(saved);
  });
});
