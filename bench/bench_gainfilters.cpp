// Benchmarks of the gain filters come with the filters.
