export { ApiError, type ApiErrorKind } from './ApiError';
export { api, apiRequest, type ApiRequestOptions } from './apiRequest';
export { apiTransfer, downloadFile, uploadFile, type Progress, type TransferOptions } from './apiTransfer';
export * from './catalogue';
