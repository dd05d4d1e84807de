import { dividerText } from '../timeline/dividers';
import { groupHits, snippetRuns, type SearchHit, type Snippet } from './searchHits';
import styles from './MessageSearch.module.css';

/** The id of the result option for a message, for the field's active descendant. */
export const hitOptionId = (listId: string, messageId: string) => `${listId}-m-${messageId}`;

/** The snippet's text with the matched words marked; built as elements, never as markup. */
function SnippetText({ snippet }: { snippet: Snippet }) {
  return (
    <span className={styles.snippet}>
      {snippet.source === 'files' && <span className={styles.fileTag}>File: </span>}
      {snippetRuns(snippet).map((run, index) => (run.marked ? <mark key={index}>{run.text}</mark> : <span key={index}>{run.text}</span>))}
    </span>
  );
}

interface SearchResultListProps {
  readonly id: string;
  readonly hits: readonly SearchHit[];
  readonly activeId: string | null;
  readonly onOpen: (hit: SearchHit) => void;
}

/** The hits grouped by conversation, newest first: a listbox whose groups are named by their conversation. */
export function SearchResultList({ id, hits, activeId, onOpen }: SearchResultListProps) {
  return (
    <div id={id} role="listbox" aria-label="Search results" className={styles.list}>
      {groupHits(hits).map((group) => {
        const headId = `${id}-c-${group.conversation.id}`;
        return (
          <div key={group.conversation.id} role="group" aria-labelledby={headId}>
            <div id={headId} className={styles.groupHead}>
              {group.conversation.title}
              {group.conversation.archived && <span className={styles.archived}> · Archived</span>}
            </div>
            {group.hits.map((hit) => {
              const optionId = hitOptionId(id, hit.message.id);
              return (
                // The field keeps the focus and moves through the options with the arrows; a click opens one.
                // eslint-disable-next-line jsx-a11y/click-events-have-key-events
                <div
                  key={hit.message.id}
                  id={optionId}
                  role="option"
                  tabIndex={-1}
                  aria-selected={optionId === activeId}
                  className={styles.option}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => onOpen(hit)}
                >
                  <span className={styles.meta}>
                    <span className={styles.author}>{hit.message.author.fullName}</span>
                    <time dateTime={hit.message.createdAt}>{dividerText(hit.message.createdAt)}</time>
                  </span>
                  <SnippetText snippet={hit.snippet} />
                </div>
              );
            })}
          </div>
        );
      })}
    </div>
  );
}
