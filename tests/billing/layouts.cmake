# layouts tests
