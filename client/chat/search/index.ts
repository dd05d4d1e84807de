export { MessageSearch } from './MessageSearch';
export { SearchFrame } from './SearchFrame';
export type { SearchHit } from './searchHits';
export { useSearchOffered } from './useSearchOffered';
