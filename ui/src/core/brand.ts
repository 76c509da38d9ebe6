export const PRODUCT_NAME = 'Tidewell';
export const APP_ICON = '/app-icon.png';
