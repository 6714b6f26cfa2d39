// Benchmarks of the spatial filters come with the filters.
