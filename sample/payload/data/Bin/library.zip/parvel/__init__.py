# Parvel core package of the sample product.
VERSION = "2.3.0.108"
