// Production floor: panel, conference and labels.
export {};
