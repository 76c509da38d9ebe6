// What the frame hands every screen it shows as a page.
export interface PageProps {
  navigate?: (page: string) => void;
}
