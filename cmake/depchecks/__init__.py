"""The dependency check's rules, a module for each job; cmake/depcheck.py runs them all."""
