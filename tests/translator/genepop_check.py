"""Checks GenePop files of drovexec against an independent GenePop reader.

  genepop_check.py written FILE.gen PROJECT.drp
      FILE.gen, written by drovexec from PROJECT.drp, holds the same samples,
      individuals and genotypes, up to a renumbering of the alleles of each
      locus (one code per allele, missing data as 0).
  genepop_check.py read FILE.gen PROJECT.drp
      PROJECT.drp, translated by drovexec from FILE.gen, holds the same number
      of copies of every allele at every locus in every sample.
  genepop_check.py write FILE.gen DIGITS
      Writes FILE.gen with the package's own writer: two samples of three
      loci, DIGITS (2 or 3) digits per allele, missing alleles among them.

Prints "ok" and exits 0 when the files agree; prints the first difference and
exits 1 otherwise. The project files are read in their simple block form: one
individual on two lines (id, count and the first gene copies, then the second
gene copies), '?' for a missing allele.
"""
import collections
import sys

from Bio.PopGen import GenePop

from project_blocks import fail
from project_blocks import project_samples as read_project


def project_samples(path):
    """[(sample name, [(id, [(allele1, allele2), ...]), ...]), ...], None for '?'."""
    def allele(a):
        return None if a == "?" else a
    return [(name, [(ident, [(allele(a), allele(b)) for a, b in pairs]) for ident, pairs in individuals])
            for name, _, individuals in read_project(path)]


def both_files(gen_path, project_path):
    """The GenePop record and the project's samples, as many of each."""
    with open(gen_path) as handle:
        record = GenePop.read(handle)
    project = project_samples(project_path)
    if len(record.populations) != len(project):
        fail("samples: %d in GenePop, %d in project" % (len(record.populations), len(project)))
    return record, project


def check_written(gen_path, project_path):
    record, project = both_files(gen_path, project_path)
    codes = collections.defaultdict(dict)  # locus -> project allele -> code
    for pop, (name, individuals) in zip(record.populations, project):
        if [ind[0] for ind in pop] != [ind[0] for ind in individuals]:
            fail("individuals of %s differ" % name)
        for (ind_name, loci), (_, genotype) in zip(pop, individuals):
            if len(loci) != len(genotype):
                fail("%s: %d loci, %d in project" % (ind_name, len(loci), len(genotype)))
            for locus, (pair, original) in enumerate(zip(loci, genotype)):
                for code, allele in zip(pair, original):
                    if (code is None) != (allele is None):
                        fail("%s locus %d: %s for %s" % (ind_name, locus + 1, code, allele))
                    if allele is not None and codes[locus].setdefault(allele, code) != code:
                        fail("%s locus %d: allele %s has two codes" % (ind_name, locus + 1, allele))
    for locus, table in codes.items():
        if len(set(table.values())) != len(table):
            fail("locus %d: two alleles share a code" % (locus + 1))
    print("ok")


def check_read(gen_path, project_path):
    record, project = both_files(gen_path, project_path)
    for k, (pop, (name, individuals)) in enumerate(zip(record.populations, project)):
        expected = collections.Counter()
        for _, loci in pop:
            for locus, pair in enumerate(loci):
                expected.update((locus, a) for a in pair if a is not None)
        found = collections.Counter()
        for _, genotype in individuals:
            for locus, pair in enumerate(genotype):
                found.update((locus, int(a)) for a in pair if a is not None)
        if expected != found:
            fail("sample %d (%s): allele counts differ: %s" % (k + 1, name, expected - found or found - expected))
    print("ok")


def write(gen_path, digits):
    record = GenePop.Record()
    record.comment_line = "Written by Biopython"
    record.loci_list = ["L1", "L2", "L3"]
    record.marker_len = int(digits)
    scale = 100 if record.marker_len == 3 else 1
    record.populations = [
        [("a1", [(scale + 1, scale + 2), (scale + 11, None), (scale + 31, scale + 31)]),
         ("a2", [(scale + 2, scale + 2), (None, None), (scale + 31, scale + 33)])],
        [("b1", [(scale + 1, scale + 1), (scale + 12, scale + 12), (scale + 33, scale + 33)])],
    ]
    with open(gen_path, "w") as handle:
        handle.write(str(record))


if __name__ == "__main__":
    mode, gen_file, third = sys.argv[1:4]
    {"written": check_written, "read": check_read, "write": write}[mode](gen_file, third)
