// Tests of the filter come with the filter.
